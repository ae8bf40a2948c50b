/*
 * Places a station on the Plan13Earth ellipsoid with its up, east and north unit vectors.
 * LookAnglesOf uses that geometry to turn a satellite's geocentric position into azimuth,
 * elevation and range, and SubSatPointOf gives the point beneath the satellite.
 */
#include "track/lookangles.h"

#include "track/anglemath.h"
#include "track/earth.h"

#include <cmath>

namespace {

constexpr double EquatorialRadiusSquared = Plan13Earth::EquatorialRadius * Plan13Earth::EquatorialRadius;
constexpr double PolarRadiusSquared = Plan13Earth::PolarRadius * Plan13Earth::PolarRadius;

} // namespace

StationGeometry StationGeometryOf(const StationSite &site)
{
    const double cl = DegCos(site.QthLat), sl = DegSin(site.QthLat);
    const double co = DegCos(site.QthLong), so = DegSin(site.QthLong);
    // At the equator (sl = 0), d equals the equatorial radius and rx becomes that radius plus
    // height. At a pole, d equals the polar radius and rz becomes that radius plus height.
    const double d = std::sqrt(EquatorialRadiusSquared * (cl * cl) + PolarRadiusSquared * (sl * sl));
    const double rx = EquatorialRadiusSquared / d + site.QthHeight;
    const double rz = PolarRadiusSquared / d + site.QthHeight;
    StationGeometry g;
    g.UpVector = {cl * co, cl * so, sl};
    g.EastVector = {-so, co, 0};
    g.NorthVector = {-sl * co, -sl * so, cl};
    g.StationPosition = {rx * cl * co, rx * cl * so, rz * sl};
    return g;
}

LookAngles LookAnglesOf(const StationGeometry &station, const Vec3 &satGeocentric)
{
    const Vec3 &p = station.StationPosition;
    const Vec3 range{satGeocentric.x - p.x, satGeocentric.y - p.y, satGeocentric.z - p.z};
    LookAngles look;
    look.SatRange = std::sqrt(Dot(range, range));
    const Vec3 r{range.x / look.SatRange, range.y / look.SatRange, range.z / look.SatRange};
    // The range is first made a unit vector. Azimuth then counts from north toward east, and
    // elevation from the horizon.
    look.SatAzimuth = DegAtan2(Dot(r, station.EastVector), Dot(r, station.NorthVector));
    look.SatElevation = DegAsin(Dot(r, station.UpVector));
    return look;
}

SubSatPoint SubSatPointOf(const Vec3 &satGeocentric, double satDistance)
{
    const double g = DegAsin(satGeocentric.z / satDistance);
    SubSatPoint point;
    point.SubSatLat = DegAtan(DegTan(g / Plan13Earth::SubSatLatDivisor));
    const double j = DegAtan2(satGeocentric.y, satGeocentric.x);
    // Longitudes above 180 become negative westward ones, so 270 becomes -90.
    point.SubSatLon = j <= 180 ? j : j - 360;
    return point;
}
