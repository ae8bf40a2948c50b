#include "track/temelook.h"

#include "track/anglemath.h"
#include "track/earth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double JulianDateOfUnixEpoch = 2440587.5;
constexpr double SecondsPerDay = 86400;
constexpr double EccentricitySquared = Wgs84::Flattening * (2 - Wgs84::Flattening);
constexpr double PolarRadius = Wgs84::EquatorialRadius * (1 - Wgs84::Flattening);

// Rotation about the polar axis by -angle: inertial axes to Earth-fixed ones.
Vec3 TurnedToEarth(const Vec3 &v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * v.x + s * v.y, -s * v.x + c * v.y, v.z};
}

} // namespace

double JulianDateOfUtc(double utcSeconds)
{
    return JulianDateOfUnixEpoch + utcSeconds / SecondsPerDay;
}

Vec3 StationOnWgs84(const StationSite &site)
{
    const double sl = DegSin(site.QthLat), cl = DegCos(site.QthLat);
    const double n = Wgs84::EquatorialRadius / std::sqrt(1 - EccentricitySquared * sl * sl);
    const double horizontal = (n + site.QthHeight) * cl;
    return {horizontal * DegCos(site.QthLong), horizontal * DegSin(site.QthLong),
            (n * (1 - EccentricitySquared) + site.QthHeight) * sl};
}

TemeLook LookFromStation(const Vec3 &temePosition, const Vec3 &temeVelocity, double gmst, const StationSite &site)
{
    TemeLook look;
    look.EarthFixed = TurnedToEarth(temePosition, gmst);
    const Vec3 turned = TurnedToEarth(temeVelocity, gmst);
    // Less the ground's own motion under the satellite.
    const Vec3 &r = look.EarthFixed;
    const Vec3 velocity{turned.x + Wgs84::RotationRate * r.y, turned.y - Wgs84::RotationRate * r.x, turned.z};

    const Vec3 station = StationOnWgs84(site);
    const Vec3 line{r.x - station.x, r.y - station.y, r.z - station.z};
    look.Range = std::sqrt(Dot(line, line));
    const double sl = DegSin(site.QthLat), cl = DegCos(site.QthLat);
    const double so = DegSin(site.QthLong), co = DegCos(site.QthLong);
    const double east = Dot(line, {-so, co, 0});
    const double north = Dot(line, {-sl * co, -sl * so, cl});
    const double up = Dot(line, {cl * co, cl * so, sl});
    look.Azimuth = Wrap360(std::atan2(east, north) * DegreesPerRadian);
    look.Elevation = std::asin(std::clamp(up / look.Range, -1.0, 1.0)) * DegreesPerRadian;
    look.RangeRate = Dot(line, velocity) / look.Range;
    return look;
}

SubSatPoint SubSatPointOnWgs84(const Vec3 &r)
{
    // Bowring's formula: one step from the parametric latitude is exact to well below a metre.
    const double p = std::sqrt(r.x * r.x + r.y * r.y);
    const double secondEccentricitySquared = EccentricitySquared / (1 - EccentricitySquared);
    const double beta = std::atan2(r.z * Wgs84::EquatorialRadius, p * PolarRadius);
    const double sb = std::sin(beta), cb = std::cos(beta);
    const double lat = std::atan2(r.z + secondEccentricitySquared * PolarRadius * sb * sb * sb,
                                  p - EccentricitySquared * Wgs84::EquatorialRadius * cb * cb * cb);
    SubSatPoint point;
    point.SubSatLat = lat * DegreesPerRadian;
    const double lon = std::atan2(r.y, r.x) * DegreesPerRadian;
    point.SubSatLon = lon <= -180 ? lon + 360 : lon;
    return point;
}
