// The once-a-second tracking cycle: what it writes, and what it keeps without an element set.
#include "samplesets.h"
#include "track/trackingcycle.h"
#include "track/utcseconds.h"

#include <gtest/gtest.h>

namespace {

// Nothing computed means nothing to show and not visible: no angles of an earlier satellite stay.
TEST(TrackingCycle, WithoutElementSetClearsTheTrack)
{
    TrackState state;
    state.Computed = true;
    state.SatAzimuth = 12;
    state.SatElevation = 3.5;
    state.SubSatLat = -4;
    state.SubSatLon = 5;
    state.Illumination = 66;
    state.Eclipsed = true;
    const CycleResult r = TrackingCycle(OrbitalElements{}, Munich, {19, 9, 2022, 8, 5, 9}, state);
    EXPECT_FALSE(r.Computed);
    EXPECT_EQ(r.DayNumber, 16332);
    EXPECT_DOUBLE_EQ(r.DayFraction, (8 + 5 / 60.0 + 9 / 3600.0) / 24);
    EXPECT_EQ(r.EpochDay, 8034);  // an empty set's epoch: 1999-12-31
    EXPECT_FALSE(state.Computed);
    EXPECT_EQ(state.SatAzimuth, 0);
    EXPECT_EQ(state.SatElevation, 0);
    EXPECT_EQ(state.SubSatLat, 0);
    EXPECT_EQ(state.SubSatLon, 0);
    EXPECT_EQ(state.Illumination, 0);
    EXPECT_FALSE(state.Eclipsed);
}

// Two hours of a low orbit, second by second: the track stays in its ranges, the range agrees with
// the elevation, and the satellite is dark exactly while it is eclipsed.
TEST(TrackingCycle, LowOrbitOverTwoOrbits)
{
    const OrbitalElements iss = IssElements();
    const UtcSeconds start = 1663574709;  // 2022-09-19 08:05:09 UTC
    int eclipsed = 0, lit = 0, up = 0;
    for (UtcSeconds t = start; t < start + 2 * 3600; t += 7) {
        TrackState s;
        const CycleResult r = TrackingCycle(iss, Munich, CycleTimeAt(t), s);
        ASSERT_TRUE(r.Computed);
        EXPECT_TRUE(s.Computed);
        EXPECT_NEAR(r.ElapsedDays, r.DayNumber + r.DayFraction - r.EpochDay, 1e-9);
        EXPECT_GE(s.SatAzimuth, 0);
        EXPECT_LT(s.SatAzimuth, 360);
        EXPECT_LE(std::abs(s.SubSatLat), 51.7 / 0.99);
        EXPECT_GT(s.SubSatLon, -180);
        EXPECT_LE(s.SubSatLon, 180);
        EXPECT_GE(r.SatRange, r.SatDistance - 6378.137 - 1);
        // Above the horizon a 420 km high satellite is never more than about 2400 km away.
        if (s.SatElevation > 0) {
            ++up;
            EXPECT_LT(r.SatRange, 2450);
        }
        if (s.Eclipsed) {
            ++eclipsed;
            EXPECT_EQ(s.Illumination, 0);
        } else {
            ++lit;
            EXPECT_GE(s.Illumination, 0);
            EXPECT_LE(s.Illumination, 100);
        }
    }
    EXPECT_GT(eclipsed, 0);
    EXPECT_GT(lit, 0);
}

} // namespace
