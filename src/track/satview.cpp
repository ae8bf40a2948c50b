#include "track/satview.h"

#include "track/anglemath.h"
#include "track/earth.h"
#include "track/orbit.h"
#include "track/sgp4track.h"
#include "track/utcseconds.h"

#include <cmath>

namespace {

// Degrees per day to radians per second.
double RadiansPerSecond(double degreesPerDay)
{
    return degreesPerDay / DegreesPerRadian / SecondsPerDay;
}

// z x v: the velocity of a point v turning about the z axis at one radian per unit of time.
Vec3 TurnedAboutZ(const Vec3 &v)
{
    return {-v.y, v.x, 0};
}

// Celestial velocity in km/s: the motion along the ellipse with the perigee turning in the orbit
// plane, plus the node turning the whole plane about the polar axis.
Vec3 CelestialVelocity(const OrbitalElements &elements, const OrbitConstants &constants,
                       const OrbitState &s)
{
    const double e = elements.Eccentricity;
    const double ce = DegCos(s.EccentricAnomaly), se = DegSin(s.EccentricAnomaly);
    const double kdp = 1 - 7 * s.DragTerm;
    // d/dt of (1 - 3 DragTerm) t with DragTerm = c t / 2 is 1 - 6 DragTerm.
    const double meanMotion = RadiansPerSecond((1 - 6 * s.DragTerm) * 360 * elements.MeanMotion);
    const double eccentricRate = meanMotion / (1 - e * ce);
    const double perigeeRate = RadiansPerSecond(kdp * constants.PerigeeRate);
    const double nodeRate = RadiansPerSecond(kdp * constants.NodeRate);

    const Vec3 position{s.SemiMajorAxis * (ce - e), s.SemiMinorAxis * se, 0};
    const Vec3 turned = TurnedAboutZ(position);
    const Vec3 inPlane{-s.SemiMajorAxis * se * eccentricRate + perigeeRate * turned.x,
                       s.SemiMinorAxis * ce * eccentricRate + perigeeRate * turned.y, 0};
    const Vec3 v = Apply(s.OrbitMatrix, inPlane);
    const Vec3 node = TurnedAboutZ(s.SatCelestial);
    return {v.x + nodeRate * node.x, v.y + nodeRate * node.y, v.z};
}

// Earth-fixed velocity: the celestial one turned like the position, less the Earth's rotation.
Vec3 GeocentricVelocity(const Vec3 &celestialVelocity, const Vec3 &geocentric, double siderealAngle)
{
    const double c = DegCos(-siderealAngle), s = DegSin(-siderealAngle);
    const double w = RadiansPerSecond(Plan13Earth::SiderealDegreesPerDay);
    const Vec3 turning = TurnedAboutZ(geocentric);
    return {c * celestialVelocity.x - s * celestialVelocity.y - w * turning.x,
            s * celestialVelocity.x + c * celestialVelocity.y - w * turning.y, celestialVelocity.z};
}

// By SGP4, the range rate from the model's own velocity; all zero when the model fails.
SatView Sgp4SatView(const Sgp4Track &track, const StationSite &site, double utcSeconds)
{
    const auto sight = track.At(Sgp4Track::ModelDayOfUtc(utcSeconds), site);
    if (!sight)
        return {};
    return {sight->Look.Azimuth, sight->Look.Elevation, sight->Look.Range, sight->Look.RangeRate};
}

} // namespace

SatView SatViewAt(const OrbitalElements &elements, const StationSite &site, double utcSeconds)
{
    if (site.Model == TrackModel::Sgp4)
        return Sgp4SatView(Sgp4Track(elements), site, utcSeconds);
    const double whole = std::floor(utcSeconds);
    TimeBase base = TimeBaseOf(CycleTimeAt(static_cast<UtcSeconds>(whole)), elements.Epoch);
    base.DayFraction += (utcSeconds - whole) / SecondsPerDay;
    const double sidereal = SiderealAngleOf(base.DayNumber, base.DayFraction);
    const OrbitConstants constants = OrbitConstantsOf(elements);
    const OrbitState orbit = PropagateOrbit(elements, constants, ElapsedDaysOf(base), sidereal);

    const StationGeometry station = StationGeometryOf(site);
    const LookAngles look = LookAnglesOf(station, orbit.SatGeocentric);
    const Vec3 velocity = GeocentricVelocity(CelestialVelocity(elements, constants, orbit),
                                             orbit.SatGeocentric, sidereal);
    const Vec3 &p = station.StationPosition;
    const Vec3 line{orbit.SatGeocentric.x - p.x, orbit.SatGeocentric.y - p.y, orbit.SatGeocentric.z - p.z};

    SatView view;
    view.Azimuth = look.SatAzimuth;
    view.Elevation = look.SatElevation;
    view.Range = look.SatRange;
    view.RangeRate = Dot(line, velocity) / look.SatRange;
    return view;
}
