// The pass search against a plain second-by-second scan of the same tracking cycle.
#include "track/passsearch.h"
#include "samplesets.h"
#include "track/trackingcycle.h"

#include <gtest/gtest.h>

namespace {

// Every second in turn: the obvious way, slow but plainly right.
std::vector<Pass> ScanEverySecond(const OrbitalElements &e, const StationSite &site, UtcSeconds from,
                                  UtcSeconds to)
{
    // Runs one tracking cycle for the whole second t and returns its full state, from which the
    // scan reads both elevation and azimuth.
    auto elevationAt = [&](UtcSeconds t) {
        TrackState s;
        TrackingCycle(e, site, CycleTimeAt(t), s);
        return s;
    };
    std::vector<Pass> passes;
    Pass pass;
    bool up = false;
    // Both ends are inclusive, so the second `to` itself is sampled and a satellite still up there
    // leaves a pass open after the loop.
    for (UtcSeconds t = from; t <= to; ++t) {
        const TrackState s = elevationAt(t);
        if (s.SatElevation > 0) {
            if (!up) {
                // A pass already under way when the range opens: only when the very first second
                // `from` is up does the scan look one second earlier, and an elevation above 0
                // there marks the pass as cut at its start.
                const bool cut = t == from && elevationAt(from - 1).SatElevation > 0;
                // All three times start at this first up second and both azimuths at its azimuth;
                // the later seconds move Los and the maximum on.
                pass = Pass{t, t, t, s.SatElevation, s.SatAzimuth, s.SatAzimuth, cut, false};
                up = true;
            }
            // The strict comparison keeps the earliest of equal highest elevations as
            // MaxElevationTime.
            if (s.SatElevation > pass.MaxElevation) {
                pass.MaxElevation = s.SatElevation;
                pass.MaxElevationTime = t;
            }
            pass.Los = t;
            pass.LosAzimuth = s.SatAzimuth;
        } else if (up) {
            passes.push_back(pass);
            up = false;
        }
    }
    // Still up after `to`: the pass ends at `to`, and the second after it decides whether it was
    // cut there.
    if (up) {
        pass.UpAtEnd = elevationAt(to + 1).SatElevation > 0;
        passes.push_back(pass);
    }
    return passes;
}

// Every field is compared exactly, doubles included, so the search must report its values from the
// same whole seconds the scan evaluates.
void ExpectSamePasses(const std::vector<Pass> &actual, const std::vector<Pass> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].Aos, expected[i].Aos) << "pass " << i;
        EXPECT_EQ(actual[i].Los, expected[i].Los) << "pass " << i;
        EXPECT_EQ(actual[i].MaxElevationTime, expected[i].MaxElevationTime) << "pass " << i;
        EXPECT_EQ(actual[i].MaxElevation, expected[i].MaxElevation) << "pass " << i;
        EXPECT_EQ(actual[i].AosAzimuth, expected[i].AosAzimuth) << "pass " << i;
        EXPECT_EQ(actual[i].LosAzimuth, expected[i].LosAzimuth) << "pass " << i;
        EXPECT_EQ(actual[i].UpAtStart, expected[i].UpAtStart) << "pass " << i;
        EXPECT_EQ(actual[i].UpAtEnd, expected[i].UpAtEnd) << "pass " << i;
    }
}

constexpr UtcSeconds Start = 1663574709;  // 2022-09-19 08:05:09 UTC

// One station in the north and one far to the south, each over a full day from Start.
TEST(FindPasses, SameAsEverySecondOverADay)
{
    for (const StationSite site : {StationSite{48.15, 11.58, 0.52}, StationSite{-60.5, -45.6, 0}}) {
        const std::vector<Pass> passes = FindPasses(IssElements(), site, Start, Start + 86400);
        EXPECT_GE(passes.size(), 3u);
        ExpectSamePasses(passes, ScanEverySecond(IssElements(), site, Start, Start + 86400));
    }
}

// Orbits whose samples far below the horizon lie far apart or close together: a very low one
// (fast across the sky), a high eccentric one, a polar one at 1400 km.
TEST(FindPasses, SameAsEverySecondForOtherOrbits)
{
    OrbitalElements low = IssElements();
    low.MeanMotion = 16.3;
    OrbitalElements eccentric = IssElements();
    eccentric.MeanMotion = 2.006;
    eccentric.Eccentricity = 0.72;
    eccentric.Inclination = 63.4;
    eccentric.ArgPerigeeAtEpoch = 270;
    OrbitalElements polar = IssElements();
    polar.MeanMotion = 12.6;
    polar.Inclination = 98;
    const StationSite site{48.15, 11.58, 0.52};
    for (const OrbitalElements &e : {low, eccentric, polar}) {
        const std::vector<Pass> passes = FindPasses(e, site, Start, Start + 86400);
        EXPECT_GE(passes.size(), 1u);
        ExpectSamePasses(passes, ScanEverySecond(e, site, Start, Start + 86400));
    }
}

TEST(FindPasses, PassesCutByTheRangeArePartial)
{
    const StationSite site{48.15, 11.58, 0.52};
    const std::vector<Pass> day = FindPasses(IssElements(), site, Start, Start + 86400);
    ASSERT_GE(day.size(), 2u);
    const Pass &whole = day[1];
    EXPECT_FALSE(whole.Partial());
    // A range that starts and ends inside that pass.
    const UtcSeconds from = whole.Aos + 30, to = whole.Los - 30;
    // The satellite is up at both ends of this range, so the only pass begins at `from`, ends at
    // `to` and is cut at both.
    const std::vector<Pass> inside = FindPasses(IssElements(), site, from, to);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].Aos, from);
    EXPECT_EQ(inside[0].Los, to);
    EXPECT_TRUE(inside[0].UpThroughout());
    ExpectSamePasses(inside, ScanEverySecond(IssElements(), site, from, to));
    // A range from the pass's first second to its last holds it whole.
    const std::vector<Pass> exact = FindPasses(IssElements(), site, whole.Aos, whole.Los);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_FALSE(exact[0].Partial());
    EXPECT_EQ(exact[0].MaxElevationTime, whole.MaxElevationTime);
    // One second less at either end cuts it at that end.
    const Pass late = FindPasses(IssElements(), site, whole.Aos + 1, whole.Los)[0];
    EXPECT_TRUE(late.UpAtStart && !late.UpAtEnd);
    const Pass early = FindPasses(IssElements(), site, whole.Aos, whole.Los - 1)[0];
    EXPECT_TRUE(!early.UpAtStart && early.UpAtEnd);
}

TEST(FindPasses, GeostationaryInViewIsUpThroughout)
{
    const StationSite site{48.15, 11.58, 0.52};
    TrackState s;
    TrackingCycle(GeostationaryElements(), site, CycleTimeAt(Start), s);
    // The geostationary latitude is near 0, so its negation puts the station almost under the
    // satellite, which is why the maximum elevation must exceed 89 degrees.
    const StationSite below{-s.SubSatLat, s.SubSatLon, 0};  // the satellite's own longitude
    const std::vector<Pass> passes = FindPasses(GeostationaryElements(), below, Start, Start + 6 * 3600);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].UpThroughout());
    EXPECT_EQ(passes[0].Aos, Start);
    EXPECT_EQ(passes[0].Los, Start + 6 * 3600);
    EXPECT_GT(passes[0].MaxElevation, 89);
}

TEST(FindPasses, NothingToFind)
{
    const StationSite site{48.15, 11.58, 0.52};
    // Default elements give no pass at all, and a range whose end comes before its start gives an
    // empty list.
    EXPECT_TRUE(FindPasses(OrbitalElements{}, site, Start, Start + 86400).empty());
    EXPECT_TRUE(FindPasses(IssElements(), site, Start + 10, Start).empty());
}

} // namespace
