// The rotator's decisions on passes of every shape: which side and which part of its range it
// follows a pass in, that it never leaves its limits, and how closely leading by the threshold
// keeps it on the satellite.
#include "equipment/pointing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Deg = 57.29577951309679;
constexpr double EarthRadius = 6371;  // km

// A pass over a round Earth: the satellite 500 km up, its ground track a straight line heading
// `heading` degrees and passing `offset` km to the left of the station (negative: to the right),
// 7 km/s over the ground; time 0 at the closest approach.
SkyTrack SyntheticPass(double heading, double offset)
{
    return [=](double t) {
        const double along = 7.0 * t;
        const double h = heading / Deg;
        const double north = along * std::cos(h) + offset * std::sin(h);
        const double east = along * std::sin(h) - offset * std::cos(h);
        const double gamma = std::hypot(north, east) / EarthRadius;
        const double el = std::atan2(std::cos(gamma) - EarthRadius / (EarthRadius + 500), std::sin(gamma));
        double az = std::atan2(east, north) * Deg;
        return AzEl{az < 0 ? az + 360 : az, el * Deg};
    };
}

std::vector<TimedDirection> Samples(const SkyTrack &track)
{
    std::vector<TimedDirection> pass;
    for (double t = -600; t <= 600; t += 1) {
        if (track(t).elevation > 0)
            pass.push_back({t, track(t)});
    }
    return pass;
}

const RotatorLimits Plain{0, 360, 90};
const RotatorLimits Overwind{0, 450, 90};
const RotatorLimits SouthStop{-180, 180, 90};
const RotatorLimits Flip{0, 360, 180};

struct PlanRow {
    const char *name;
    SkyTrack track;
    RotatorLimits limits;
    std::optional<AzEl> rotatorNow;
    bool fits;
    double firstAzimuth;   // where the rotator starts, within 1 degree
    double firstElevation;
};

// A pass east of the station heading north (158 -> 90 -> 22 degrees); one north of it heading
// east crosses north (294 -> 0 -> 66); one just south of the zenith heading east swings from 270
// through 180 to 90 within seconds at its peak; a low one in the north-east stays between 24 and 76.
const PlanRow PlanRows[] = {
    {"east side, plain", SyntheticPass(0, -900), Plain, {}, true, 158, 0},
    {"across north, plain: turns mid-pass", SyntheticPass(90, 1000), Plain, {}, false, 294, 0},
    {"across north, overwind", SyntheticPass(90, 1000), Overwind, {}, true, 294, 0},
    {"across north, south stop", SyntheticPass(90, 1000), SouthStop, {}, true, -66, 0},
    {"across north, flip", SyntheticPass(90, 1000), Flip, {}, true, 114, 180},
    {"overhead, plain", SyntheticPass(90, -5), Plain, {}, true, 270, 0},
    {"overhead, flip: one azimuth, over the zenith", SyntheticPass(90, -5), Flip, {}, true, 270, 0},
    {"overwind, rotator near north", SyntheticPass(140, 2200), Overwind, AzEl{10, 0}, true, 24, 0},
    {"overwind, rotator beyond north", SyntheticPass(140, 2200), Overwind, AzEl{400, 0}, true, 384, 0},
};

TEST(PlanPass, SideAndRangeForEachShapeOfPass)
{
    for (const PlanRow &row : PlanRows) {
        const std::vector<TimedDirection> pass = Samples(row.track);
        ASSERT_GT(pass.size(), 100u) << row.name;
        const PassPlan plan = PlanPass(pass, row.limits, 5, row.rotatorNow);
        EXPECT_EQ(plan.fits, row.fits) << row.name;
        EXPECT_EQ(plan.turnAt.has_value(), !row.fits) << row.name;
        const AzEl first = RotatorPositionFor(plan, row.limits, pass.front().direction);
        EXPECT_NEAR(first.azimuth, row.firstAzimuth, 1) << row.name;
        EXPECT_NEAR(first.elevation, row.firstElevation, 1) << row.name;
        // From one second to the next: never outside the limits, never a turn round mid-pass
        // where the plan fits, and always looking where the satellite is.
        double longestStep = 0;
        for (std::size_t i = 0; i < pass.size(); ++i) {
            const AzEl p = RotatorPositionFor(plan, row.limits, pass[i].direction);
            EXPECT_GE(p.azimuth, row.limits.azMin) << row.name;
            EXPECT_LE(p.azimuth, row.limits.azMax) << row.name;
            EXPECT_GE(p.elevation, 0) << row.name;
            EXPECT_LE(p.elevation, row.limits.elMax) << row.name;
            EXPECT_LE(SkySeparation(p, pass[i].direction), plan.side == PassPlan::Side::Over ? 2.5 : 0.01)
                << row.name << " at " << pass[i].time;
            if (i > 0) {
                const AzEl q = RotatorPositionFor(plan, row.limits, pass[i - 1].direction);
                longestStep = std::max(longestStep, std::abs(p.azimuth - q.azimuth));
            }
        }
        if (row.fits)
            EXPECT_LT(longestStep, 180) << row.name;
        else
            EXPECT_GT(longestStep, 180) << row.name;
    }
}

// A high pass with a flip rotator: the azimuth stays put and the elevation goes over the zenith,
// where a plain rotator swings half round within seconds.
TEST(PlanPass, FlipRotatorCrossesTheZenithWithoutTurning)
{
    const auto azimuthSwing = [](const RotatorLimits &limits) {
        const std::vector<TimedDirection> pass = Samples(SyntheticPass(90, -5));
        const PassPlan plan = PlanPass(pass, limits, 5, {});
        double lowest = 720, highest = -720;
        for (const TimedDirection &s : pass) {
            if (std::abs(s.time) > 30)
                continue;  // the minute around the peak
            const double az = RotatorPositionFor(plan, limits, s.direction).azimuth;
            lowest = std::min(lowest, az);
            highest = std::max(highest, az);
        }
        return highest - lowest;
    };
    EXPECT_LT(azimuthSwing(Flip), 1);
    EXPECT_GT(azimuthSwing(Plain), 170);
}

// Whatever the direction and the plan, the position stays within the limits.
TEST(RotatorPositionFor, NeverOutsideTheLimits)
{
    const RotatorLimits narrow{10, 350, 80};
    for (const RotatorLimits &limits : {Plain, Overwind, SouthStop, Flip, narrow}) {
        for (double start : {-400.0, -90.0, 0.0, 123.4, 300.0, 700.0}) {
            for (bool flipped : {false, true}) {
                PassPlan plan;
                plan.side = flipped ? PassPlan::Side::Flipped : PassPlan::Side::Over;
                plan.overAzimuth = 100;
                plan.overTolerance = 2.5;
                plan.windowStart = start;
                for (double az = -720; az <= 720; az += 7.5) {
                    for (double el = -90; el <= 90; el += 5) {
                        const AzEl p = RotatorPositionFor(plan, limits, {az, el});
                        ASSERT_TRUE(p.azimuth >= limits.azMin && p.azimuth <= limits.azMax) << az << ' ' << el;
                        ASSERT_TRUE(p.elevation >= 0 && p.elevation <= limits.elMax) << az << ' ' << el;
                    }
                }
            }
        }
    }
}

// A simulated pass at one check a second: the commanded direction stays within the threshold of
// the satellite (p95, and never far beyond), and positions go out only as often as the threshold
// asks, however high the pass.
TEST(Leading, KeepsTheAntennaWithinTheThresholdWithFewMoves)
{
    struct Row {
        double threshold;
        double offset;  // km beside the station: 0 is overhead
    };
    for (const Row row : {Row{2, 300}, Row{5, 300}, Row{5, 0}, Row{10, 600}}) {
        const SkyTrack track = SyntheticPass(45, row.offset);
        const std::vector<TimedDirection> pass = Samples(track);
        std::optional<AzEl> commanded;
        std::vector<double> errors;
        int moves = 0;
        double travelled = 0;
        for (const TimedDirection &s : pass) {
            if (NeedsNewPosition(track, s.time, 1, commanded, row.threshold)) {
                commanded = LeadDirection(track, s.time, row.threshold, 120);
                ++moves;
            }
            errors.push_back(SkySeparation(*commanded, s.direction));
            if (s.time > pass.front().time)
                travelled += SkySeparation(track(s.time - 1), s.direction);
        }
        std::sort(errors.begin(), errors.end());
        const double p95 = errors[errors.size() * 95 / 100];
        EXPECT_LE(p95, row.threshold) << row.threshold << " / " << row.offset;
        EXPECT_LE(errors.back(), row.threshold * 1.1) << row.threshold << " / " << row.offset;
        // Each move covers about twice the threshold of the satellite's way.
        EXPECT_LE(moves, travelled / (1.5 * row.threshold) + 2) << row.threshold << " / " << row.offset;
    }
}

} // namespace
