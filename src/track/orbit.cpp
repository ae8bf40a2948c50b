/*
 * Propagates mean elements to a satellite position. OrbitConstantsOf turns the mean motion,
 * eccentricity and inclination into the semi-axes and the J2 rates of node and perigee.
 * PropagateOrbit then applies them over the elapsed days to move the angles and solve Kepler's
 * equation. It places the satellite in the orbit plane, turns it into celestial coordinates with
 * OrbitMatrixOf, and then into Earth-fixed ones by the sidereal angle.
 */
#include "track/orbit.h"

#include "track/anglemath.h"
#include "track/earth.h"

#include <cmath>

namespace {

// Dividing a mean motion in revolutions per day by this gives radians per second.
constexpr double SecondsPerRadianDay = 13750.98708;  // 86400 / 2 pi

// Celestial to Earth-fixed: a rotation by the sidereal angle about the polar axis.
Vec3 GeocentricOf(const Vec3 &celestial, double siderealAngle)
{
    // Rotating by the negative sidereal angle brings the vernal-equinox axis onto longitude 0; z
    // is unchanged.
    const double c = DegCos(-siderealAngle);
    const double s = DegSin(-siderealAngle);
    return {c * celestial.x - s * celestial.y, s * celestial.x + c * celestial.y, celestial.z};
}

} // namespace

Matrix3 OrbitMatrixOf(double argPerigee, double raan, double inclination)
{
    const double cw = DegCos(argPerigee), sw = DegSin(argPerigee);
    const double cq = DegCos(raan), sq = DegSin(raan);
    const double ci = DegCos(inclination), si = DegSin(inclination);
    Matrix3 m;
    m.row[0] = {cw * cq - sw * ci * sq, -sw * cq - cw * ci * sq, si * sq};
    m.row[1] = {cw * sq + sw * ci * cq, -sw * sq + cw * ci * cq, -si * cq};
    m.row[2] = {sw * si, cw * si, ci};
    return m;
}

OrbitConstants OrbitConstantsOf(const OrbitalElements &elements)
{
    const double e = elements.Eccentricity;
    const double n = elements.MeanMotion;
    const double nr = n / SecondsPerRadianDay;
    OrbitConstants k;
    // Kepler's third law: a is the cube root of GM / n^2, with n in radians per second.
    k.SemiMajorAxis0 = std::cbrt(Plan13Earth::Gravity / (nr * nr));
    k.SemiMinorAxis0 = k.SemiMajorAxis0 * std::sqrt(1 - e * e);
    const double ratio = Plan13Earth::EquatorialRadius * k.SemiMajorAxis0 / (k.SemiMinorAxis0 * k.SemiMinorAxis0);
    k.PrecessionConst = 360 * n * Plan13Earth::J2 * 1.5 * (ratio * ratio);
    const double ci = DegCos(elements.Inclination);
    k.NodeRate = -k.PrecessionConst * ci;
    // Where cos^2 i is 0.2, at about 63.4 degrees, the perigee rate is 0; at lower inclinations it
    // is positive.
    k.PerigeeRate = k.PrecessionConst * (5 * (ci * ci) - 1) / 2;
    return k;
}

OrbitState PropagateOrbit(const OrbitalElements &elements, const OrbitConstants &constants,
                          double elapsedDays, double siderealAngle)
{
    const double t = elapsedDays;
    const double n = elements.MeanMotion;
    const double e = elements.Eccentricity;
    OrbitState s;
    const double c = -2 * elements.MeanMotionDot / n / 3;
    // The drag term grows linearly with time. The axes scale by 1 + 4 DragTerm, the precession
    // rates by 1 - 7 DragTerm, and the mean anomaly's rate by 1 - 3 DragTerm.
    s.DragTerm = c * t / 2;
    const double kd = 1 + 4 * s.DragTerm;
    const double kdp = 1 - 7 * s.DragTerm;
    s.Raan = Wrap360(elements.RaanAtEpoch + kdp * constants.NodeRate * t);
    s.ArgPerigee = Wrap360(elements.ArgPerigeeAtEpoch + kdp * constants.PerigeeRate * t);
    s.MeanAnomaly = Wrap360(elements.MeanAnomalyAtEpoch + (1 - 3 * s.DragTerm) * 360 * t * n);
    s.SemiMajorAxis = kd * constants.SemiMajorAxis0;
    s.SemiMinorAxis = kd * constants.SemiMinorAxis0;
    s.EccentricAnomaly = KeplerSolve(s.MeanAnomaly, e);
    const double ce = DegCos(s.EccentricAnomaly);
    s.SatDistance = s.SemiMajorAxis * (1 - e * ce);
    // Position in the orbit plane with x toward perigee; its length equals SatDistance.
    const Vec3 inPlane{s.SemiMajorAxis * (ce - e), s.SemiMinorAxis * DegSin(s.EccentricAnomaly), 0};
    s.OrbitMatrix = OrbitMatrixOf(s.ArgPerigee, s.Raan, elements.Inclination);
    s.SatCelestial = Apply(s.OrbitMatrix, inPlane);
    s.SatGeocentric = GeocentricOf(s.SatCelestial, siderealAngle);
    return s;
}
