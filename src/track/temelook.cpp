/*
 * Turns SGP4's TEME state into what a WGS-84 station sees. StationOnWgs84 places the station and
 * its local east, north and up vectors. LookFromStation turns the satellite into Earth-fixed axes
 * by GMST and measures range, angles and range rate from there. SubSatPointOnWgs84 gives the
 * geodetic point under an Earth-fixed position.
 */
#include "track/temelook.h"
#include "track/anglemath.h"

#include "track/earth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double JulianDateOfUnixEpoch = 2440587.5;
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

Wgs84Station StationOnWgs84(const StationSite &site)
{
    const double sl = std::sin(site.QthLat * RadiansPerDegree), cl = std::cos(site.QthLat * RadiansPerDegree);
    const double so = std::sin(site.QthLong * RadiansPerDegree), co = std::cos(site.QthLong * RadiansPerDegree);
    // n is the prime-vertical radius, equal to the equatorial radius at latitude 0. The z part
    // scales it by 1 − e² for the flattening.
    const double n = Wgs84::EquatorialRadius / std::sqrt(1 - EccentricitySquared * sl * sl);
    const double horizontal = (n + site.QthHeight) * cl;
    Wgs84Station station;
    station.Position = {horizontal * co, horizontal * so, (n * (1 - EccentricitySquared) + site.QthHeight) * sl};
    station.East = {-so, co, 0};
    station.North = {-sl * co, -sl * so, cl};
    station.Up = {cl * co, cl * so, sl};
    return station;
}

TemeLook LookFromStation(const Vec3 &temePosition, const Vec3 &temeVelocity, double gmst, const Wgs84Station &station)
{
    TemeLook look;
    look.EarthFixed = TurnedToEarth(temePosition, gmst);
    const Vec3 turned = TurnedToEarth(temeVelocity, gmst);
    // Less the ground's own motion under the satellite.
    const Vec3 &r = look.EarthFixed;
    // Subtracts ω × r = (−ω·y, ω·x, 0), so the range rate is measured against the rotating ground.
    const Vec3 velocity{turned.x + Wgs84::RotationRate * r.y, turned.y - Wgs84::RotationRate * r.x, turned.z};

    const Vec3 &p = station.Position;
    const Vec3 line{r.x - p.x, r.y - p.y, r.z - p.z};
    look.Range = std::sqrt(Dot(line, line));
    // atan2 of the east and north parts runs from north through east; a result of −30 becomes 330.
    const double azimuth = std::atan2(Dot(line, station.East), Dot(line, station.North)) / RadiansPerDegree;
    look.Azimuth = azimuth < 0 ? azimuth + 360 : azimuth;
    // The clamp keeps rounding from pushing the ratio past ±1, where asin would give NaN.
    look.Elevation = std::asin(std::clamp(Dot(line, station.Up) / look.Range, -1.0, 1.0)) / RadiansPerDegree;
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
    point.SubSatLat = lat / RadiansPerDegree;
    const double lon = std::atan2(r.y, r.x) / RadiansPerDegree;
    // Only exactly −180 is moved, to 180.
    point.SubSatLon = lon <= -180 ? lon + 360 : lon;
    return point;
}
