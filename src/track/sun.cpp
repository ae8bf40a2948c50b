/*
 * Gives a low-precision Sun direction from the day count, tests the satellite against the Earth's
 * shadow cylinder, and turns the antenna axis into an illumination figure that is forced to 0 in
 * shadow.
 */
#include "track/sun.h"

#include "track/anglemath.h"
#include "track/earth.h"

namespace {

constexpr double SolarEpochDay = 4382;  // 1989-12-31 0 h UT
constexpr double Obliquity = 23.4406;   // degrees

} // namespace

Vec3 SunVectorAt(int dayNumber, double dayFraction)
{
    const double d = dayNumber + dayFraction - SolarEpochDay;
    const double m = 356.6349 + 0.98560027 * d;
    const double l = 279.4033 + 360 * d / 365.242197;
    const double lambda = l + 1.9151 * DegSin(m) + 0.02 * DegSin(2 * m);
    return {DegCos(lambda), DegSin(lambda) * DegCos(Obliquity), DegSin(lambda) * DegSin(Obliquity)};
}

bool IsEclipsed(const Vec3 &sunVector, const Vec3 &satCelestial, double satDistance)
{
    // c is the cosine of the angle between the satellite and the direction away from the Sun. An
    // angle under 90 puts it on the night side, where distance·sin(a) is its distance from the
    // Earth–Sun line.
    const double c = -Dot(satCelestial, sunVector) / satDistance;
    const double a = DegAcos(c);
    return a < 90 && satDistance * DegSin(a) < Plan13Earth::EquatorialRadius;
}

double IlluminationOf(double attitudeLon, double attitudeLat, const Matrix3 &orbitMatrix,
                      const Vec3 &sunVector, bool eclipsed)
{
    const Vec3 axis{-DegCos(attitudeLat) * DegCos(attitudeLon),
                    -DegCos(attitudeLat) * DegSin(attitudeLon), -DegSin(attitudeLat)};
    const Vec3 antenna = Apply(orbitMatrix, axis);
    // sunAngle is the Sun's angle out of the plane normal to the axis, so its cosine is the sine
    // of the axis–Sun angle.
    const double sunAngle = DegAsin(-Dot(antenna, sunVector));
    return eclipsed ? 0 : 100 * DegCos(sunAngle);
}
