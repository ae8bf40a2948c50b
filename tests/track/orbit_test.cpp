// Orbit set-up and propagation: Kepler's equation, the epoch itself, and independent sanity
// figures for a low orbit and a geostationary one.
#include "track/anglemath.h"
#include "track/orbit.h"
#include "samplesets.h"
#include "track/timebase.h"
#include "track/trackingcycle.h"
#include "track/utcseconds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Mu = 398600;  // km^3 / s^2

double Length(const Vec3 &v)
{
    return std::sqrt(Dot(v, v));
}

TEST(KeplerSolve, SolvesTheEquation)
{
    struct Case {
        double meanAnomaly;
        double e;
    };
    const Case cases[] = {
        {0, 0}, {123.4, 0}, {140.3279, 0.0006703}, {10, 0.5}, {350, 0.74},
        // Newton's method from E = M never settles here; the answer must still come, and be right.
        {351.679, 0.987}, {1, 0.9999999},
    };
    for (const Case &c : cases) {
        const double ea = KeplerSolve(c.meanAnomaly, c.e) / DegreesPerRadian;
        const double m = c.meanAnomaly / DegreesPerRadian;
        EXPECT_NEAR(ea - c.e * std::sin(ea), m, 1e-9) << c.meanAnomaly << ' ' << c.e;
    }
    // A circular orbit stops after one step with E = M.
    EXPECT_EQ(KeplerSolve(123.4, 0), 123.4 / DegreesPerRadian * DegreesPerRadian);
}

TEST(Orbit, AtTheEpochNothingHasMoved)
{
    OrbitalElements e = IssElements();
    e.Epoch = 22262.5;
    const TimeBase base = TimeBaseOf({19, 9, 2022, 12, 0, 0}, e.Epoch);
    ASSERT_EQ(ElapsedDaysOf(base), 0);
    const OrbitState s = PropagateOrbit(e, OrbitConstantsOf(e), 0, 0);
    EXPECT_EQ(s.DragTerm, 0);
    EXPECT_EQ(s.MeanAnomaly, e.MeanAnomalyAtEpoch);
    EXPECT_EQ(s.Raan, e.RaanAtEpoch);
    EXPECT_EQ(s.ArgPerigee, e.ArgPerigeeAtEpoch);
    EXPECT_EQ(s.SemiMajorAxis, OrbitConstantsOf(e).SemiMajorAxis0);
    // With a sidereal angle of 0 the Earth-fixed and celestial positions coincide.
    EXPECT_NEAR(s.SatGeocentric.x, s.SatCelestial.x, 1e-9);
    EXPECT_NEAR(s.SatGeocentric.y, s.SatCelestial.y, 1e-9);
    EXPECT_EQ(s.SatGeocentric.z, s.SatCelestial.z);
}

TEST(Orbit, LowOrbitHasTheRightSizeSpeedAndPeriod)
{
    const OrbitalElements e = IssElements();
    const OrbitConstants k = OrbitConstantsOf(e);
    // Kepler's third law for 15.5 revolutions a day: about 6794 km.
    EXPECT_NEAR(k.SemiMajorAxis0, 6794, 2);
    // J2 turns the ISS's node back by about 5 degrees a day.
    EXPECT_NEAR(k.NodeRate, -5.0, 0.1);

    const double dt = 1.0 / 86400;
    for (double t = 0; t < 2; t += 0.137) {
        const OrbitState a = PropagateOrbit(e, k, t, 0);
        const OrbitState b = PropagateOrbit(e, k, t + dt, 0);
        EXPECT_NEAR(a.SatDistance, Length(a.SatCelestial), 1e-6);
        EXPECT_GT(a.SatDistance, 6780);
        EXPECT_LT(a.SatDistance, 6812);
        const Vec3 step{b.SatCelestial.x - a.SatCelestial.x, b.SatCelestial.y - a.SatCelestial.y,
                        b.SatCelestial.z - a.SatCelestial.z};
        const double visViva = std::sqrt(Mu * (2 / a.SatDistance - 1 / k.SemiMajorAxis0));
        EXPECT_NEAR(Length(step), visViva, 0.01) << t;
    }
    // One revolution later the satellite is back where it was, give or take the slow precession.
    const OrbitState start = PropagateOrbit(e, k, 0, 0);
    const OrbitState round = PropagateOrbit(e, k, 1 / e.MeanMotion, 0);
    const Vec3 gap{round.SatCelestial.x - start.SatCelestial.x, round.SatCelestial.y - start.SatCelestial.y,
                   round.SatCelestial.z - start.SatCelestial.z};
    EXPECT_LT(Length(gap), 60);
    // Half a revolution later it is on the other side of the Earth.
    const OrbitState half = PropagateOrbit(e, k, 0.5 / e.MeanMotion, 0);
    EXPECT_NEAR(Dot(half.SatCelestial, start.SatCelestial) / (half.SatDistance * start.SatDistance), -1, 1e-3);
}

TEST(Orbit, GeostationarySatelliteStandsStill)
{
    const OrbitalElements e = GeostationaryElements();
    const StationSite site{48.0, 11.0, 0.5};
    TrackState first;
    const UtcSeconds start = 1663574400;  // 2022-09-19 08:00 UTC
    const CycleResult r = TrackingCycle(e, site, CycleTimeAt(start), first);
    EXPECT_NEAR(r.SatDistance, 42164, 1);
    EXPECT_NEAR(first.SubSatLat, 0, 1e-9);
    for (UtcSeconds t = start; t <= start + 12 * 3600; t += 1800) {
        TrackState s;
        TrackingCycle(e, site, CycleTimeAt(t), s);
        EXPECT_NEAR(s.SubSatLon, first.SubSatLon, 0.02) << t;
        EXPECT_NEAR(s.SatElevation, first.SatElevation, 0.02) << t;
        EXPECT_NEAR(s.SatAzimuth, first.SatAzimuth, 0.05) << t;
    }
}

} // namespace
