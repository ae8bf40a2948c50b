// Sun direction, the shadow cylinder and the illumination figure.
#include "track/anglemath.h"
#include "track/sun.h"

#include <gtest/gtest.h>

namespace {

const Matrix3 Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(SunVector, KnownDays)
{
    const Vec3 s = SunVectorAt(4382, 0);
    EXPECT_NEAR(s.x, 0.16141, 5e-5);
    EXPECT_NEAR(s.y, -0.90544, 5e-5);
    EXPECT_NEAR(s.z, -0.39258, 5e-5);
    EXPECT_NEAR(Dot(s, s), 1, 1e-12);
    // Near the September equinox the Sun stands near ecliptic longitude 180, on the equator.
    const Vec3 equinox = SunVectorAt(16332, 0);
    EXPECT_NEAR(DegAtan2(equinox.y / DegCos(23.4406), equinox.x), 176.05, 0.01);
    EXPECT_NEAR(equinox.z, 0, 0.03);
}

TEST(Eclipse, ShadowCylinder)
{
    const Vec3 sun{1, 0, 0};
    // Angle a between the satellite's position and the direction away from the Sun.
    auto at = [](double a, double r) { return Vec3{-r * DegCos(a), r * DegSin(a), 0}; };
    struct Case {
        double a;
        double distance;
        bool eclipsed;
    };
    const Case cases[] = {
        {8, 42164, true},       // 42164 sin 8 = 5868 km from the axis
        {10, 42164, false},     // 7322 km
        {0, 400000, true},      // straight behind the Earth, at any distance
        {180, 7000, false},     // on the Sun's side
        {100, 6500, false},
        {89, 6379, true},       // just inside the cylinder
        {89, 6390, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsEclipsed(sun, at(c.a, c.distance), c.distance), c.eclipsed) << c.a << ' ' << c.distance;
}

TEST(Illumination, AngleToTheAntennaAxis)
{
    // With both attitude angles 0 the axis points to -x of the orbit plane.
    EXPECT_NEAR(IlluminationOf(0, 0, Identity, {-1, 0, 0}, false), 0, 1e-9);
    EXPECT_NEAR(IlluminationOf(0, 0, Identity, {1, 0, 0}, false), 0, 1e-9);
    EXPECT_NEAR(IlluminationOf(0, 0, Identity, {0, 1, 0}, false), 100, 1e-9);
    EXPECT_NEAR(IlluminationOf(0, 0, Identity, {0, DegCos(30), DegSin(30)}, false), 100, 1e-9);
    EXPECT_NEAR(IlluminationOf(0, 0, Identity, {-DegCos(30), DegSin(30), 0}, false), 50, 1e-9);
    // The axis out of the plane, turned into celestial coordinates by the orbit matrix.
    EXPECT_NEAR(IlluminationOf(0, 90, Identity, {0, 0, 1}, false), 0, 1e-9);
    const Matrix3 swapXZ{{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
    EXPECT_NEAR(IlluminationOf(0, 90, swapXZ, {0, 0, 1}, false), 100, 1e-9);
    EXPECT_NEAR(IlluminationOf(0, 90, swapXZ, {1, 0, 0}, false), 0, 1e-9);
    // No light in the shadow.
    EXPECT_EQ(IlluminationOf(0, 0, Identity, {0, 1, 0}, true), 0);
}

} // namespace
