// Station geometry, look angles and the sub-satellite point.
#include "track/anglemath.h"
#include "track/lookangles.h"

#include <gtest/gtest.h>

namespace {

// The cosine of 90 degrees is not quite 0 (the radian factor is not quite 180 / pi), and the
// station's position carries that error times its radius.
void ExpectVec(const Vec3 &actual, const Vec3 &expected, const char *what, double tolerance = 1e-12)
{
    // Unit vectors use the 1e-12 default. Positions in km pass a looser tolerance because the
    // error grows with the radius.
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The point km kilometres from `from` along `direction`. A negative km goes the other way.
Vec3 Along(const Vec3 &from, const Vec3 &direction, double km)
{
    return {from.x + km * direction.x, from.y + km * direction.y, from.z + km * direction.z};
}

TEST(StationGeometry, OnTheEquatorAtLongitudeZero)
{
    // At latitude 0 and longitude 0 the station lies on the x axis at 6378.137 km. Up is x, east
    // is y and north is z.
    const StationGeometry g = StationGeometryOf({0, 0, 0});
    ExpectVec(g.StationPosition, {6378.137, 0, 0}, "position", 1e-9);
    ExpectVec(g.UpVector, {1, 0, 0}, "up");
    ExpectVec(g.EastVector, {0, 1, 0}, "east");
    ExpectVec(g.NorthVector, {0, 0, 1}, "north");
}

TEST(StationGeometry, AtTheNorthPole)
{
    for (double lon : {0.0, 30.0, -120.0}) {
        // Height is in km and adds along up: 6356.785 + 0.25 on the z axis. At the pole, north
        // depends on longitude and points to minus (cos lon, sin lon, 0).
        const StationGeometry g = StationGeometryOf({90, lon, 0.25});
        ExpectVec(g.StationPosition, {0, 0, 6356.785 + 0.25}, "position", 1e-8);
        ExpectVec(g.UpVector, {0, 0, 1}, "up");
        ExpectVec(g.NorthVector, {-DegCos(lon), -DegSin(lon), 0}, "north");
    }
}

TEST(LookAngles, OverheadNorthAndEast)
{
    for (const StationSite site : {StationSite{0, 0, 0}, StationSite{52.5, 13.4, 0.04},
                                   StationSite{-33.9, -70.6, 0.5}}) {
        const StationGeometry g = StationGeometryOf(site);
        // A point 800 km straight up must read as elevation 90 and range 800.
        const LookAngles up = LookAnglesOf(g, Along(g.StationPosition, g.UpVector, 800));
        EXPECT_NEAR(up.SatElevation, 90, 1e-6);
        EXPECT_NEAR(up.SatRange, 800, 1e-6);
        const LookAngles north = LookAnglesOf(g, Along(g.StationPosition, g.NorthVector, 2000));
        // Adding 180, wrapping and taking 180 away maps an azimuth just under 360 to just under 0,
        // so a north azimuth passes on either side.
        EXPECT_NEAR(Wrap360(north.SatAzimuth + 180) - 180, 0, 1e-9);
        EXPECT_NEAR(north.SatElevation, 0, 1e-9);
        const LookAngles east = LookAnglesOf(g, Along(g.StationPosition, g.EastVector, 2000));
        EXPECT_NEAR(east.SatAzimuth, 90, 1e-9);
        EXPECT_NEAR(east.SatElevation, 0, 1e-9);
        // A point below the station, 100 km along minus up, reads as elevation -90.
        const LookAngles below = LookAnglesOf(g, Along(g.StationPosition, g.UpVector, -100));
        EXPECT_NEAR(below.SatElevation, -90, 1e-6);
    }
}

TEST(SubSatPoint, LongitudeAndLatitude)
{
    struct Case {
        Vec3 position;
        double lat;
        double lon;
    };
    // r is both the length of each position and the second argument to SubSatPointOf.
    const double r = 7000;
    // Longitude comes out between -180 and 180, as -10 and 180 show. Off the equator, latitude is
    // not the position's angle above the equator: for 45 degrees it is 45 divided by 0.9993305525.
    const Case cases[] = {
        {{r * DegCos(-10), r * DegSin(-10), 0}, 0, -10},
        {{-r, 0, 0}, 0, 180},
        {{r, 0, 0}, 0, 0},
        {{r * DegCos(100), r * DegSin(100), 0}, 0, 100},
        {{r * DegCos(45), 0, r * DegSin(45)}, 45 / 0.9993305525, 0},
        {{r * DegCos(45), 0, -r * DegSin(45)}, -45 / 0.9993305525, 0},
    };
    for (const Case &c : cases) {
        const SubSatPoint p = SubSatPointOf(c.position, r);
        EXPECT_NEAR(p.SubSatLon, c.lon, 1e-9) << c.lon;
        EXPECT_NEAR(p.SubSatLat, c.lat, 1e-9) << c.lat;
    }
    // That quotient is about 45.0301, checked here to four decimals.
    EXPECT_NEAR(SubSatPointOf({r * DegCos(45), 0, r * DegSin(45)}, r).SubSatLat, 45.0301, 1e-4);
}

} // namespace
