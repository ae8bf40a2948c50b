// The satellite view for the antenna and the radio: the same angles and range as the tracking
// cycle, and a range rate that agrees with the change of the range itself.
#include "track/satview.h"
#include "samplesets.h"
#include "track/passsearch.h"
#include "track/trackingcycle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr UtcSeconds Start = 1663574709;  // 2022-09-19 08:05:09 UTC

OrbitalElements Eccentric()
{
    OrbitalElements e = IssElements();
    e.MeanMotion = 2.006;
    e.Eccentricity = 0.72;
    e.Inclination = 63.4;
    e.ArgPerigeeAtEpoch = 270;
    return e;
}

OrbitalElements Decaying()
{
    OrbitalElements e = IssElements();
    e.MeanMotionDot = 0.002;
    return e;
}

TEST(SatView, AtWholeSecondsAsTheTrackingCycle)
{
    for (UtcSeconds t = Start; t < Start + 86400; t += 997) {
        TrackState state;
        const CycleResult cycle = TrackingCycle(IssElements(), Munich, CycleTimeAt(t), state);
        const SatView view = SatViewAt(IssElements(), Munich, static_cast<double>(t));
        EXPECT_DOUBLE_EQ(view.Azimuth, state.SatAzimuth) << t;
        EXPECT_DOUBLE_EQ(view.Elevation, state.SatElevation) << t;
        EXPECT_DOUBLE_EQ(view.Range, cycle.SatRange) << t;
    }
}

// A central difference of the range over one second, at moments spread over days (node and
// perigee have turned) and inside the second: within 1 m/s of the model's velocity, which is
// 1.5 Hz at 437 MHz. Leaving out the turning of the perigee or of the Earth misses by far more.
TEST(SatView, RangeRateMatchesTheChangeOfTheRange)
{
    struct Row {
        const char *name;
        OrbitalElements elements;
    };
    const Row rows[] = {{"low circular", IssElements()}, {"high eccentric", Eccentric()},
                        {"decaying", Decaying()}};
    for (const Row &row : rows) {
        for (double t = Start + 0.25; t < Start + 5 * 86400; t += 3607.37) {
            const double h = 0.5;
            const double numeric = (SatViewAt(row.elements, Munich, t + h).Range
                                    - SatViewAt(row.elements, Munich, t - h).Range) / (2 * h);
            EXPECT_NEAR(SatViewAt(row.elements, Munich, t).RangeRate, numeric, 0.001)
                << row.name << " at " << t;
        }
    }
}

// Over a real pass the satellite comes closer, then goes away; the rate crosses 0 near the
// highest elevation and stays within the orbital speed.
TEST(SatView, RangeRateOverAPass)
{
    const std::vector<Pass> passes = FindPasses(IssElements(), Munich, Start, Start + 86400);
    ASSERT_FALSE(passes.empty());
    const Pass &pass = passes.front();
    EXPECT_LT(SatViewAt(IssElements(), Munich, pass.Aos).RangeRate, -3);
    EXPECT_GT(SatViewAt(IssElements(), Munich, pass.Los).RangeRate, 3);
    EXPECT_NEAR(SatViewAt(IssElements(), Munich, pass.MaxElevationTime).RangeRate, 0, 0.1);
    for (UtcSeconds t = pass.Aos; t <= pass.Los; t += 10)
        EXPECT_LT(std::abs(SatViewAt(IssElements(), Munich, t).RangeRate), 7.7);
}

} // namespace
