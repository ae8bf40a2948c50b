// The minute around the culmination of a real pass, where the azimuth moves fastest, in real time
// against rotctld: how closely the antenna follows the satellite. The dials' figures are checked
// faster than real time in the controls' tests; the timing figures of a whole pass are bench/'s.
#include "hamlibpass.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace {

constexpr double Threshold = 5;
constexpr double Period = 1;
constexpr double Settle = 40;    // seconds for the rotator to reach the pass before the measure
constexpr double HalfSpan = 30;  // seconds either side of the culmination

TEST(RealTimePass, PointsAroundTheCulmination)
{
    if (!HamlibDaemon::Installed())
        GTEST_SKIP() << "rotctld not installed (libhamlib-utils)";
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator);
    rotctld.start();
    ASSERT_TRUE(WaitFor([&] { return rotctld.isListening(); }));

    const Pass pass = SamplePass(50, 70);  // across north at its peak
    ASSERT_GT(pass.MaxElevation, 50);
    const double culmination = pass.MaxElevationTime;
    RotatorSettings rotator;
    rotator.address = Loopback(rotctld);
    rotator.threshold = Threshold;
    rotator.period = Period;
    rotator.limits = {-180, 450, 90};  // the dummy's own range
    HamlibPass run(culmination - HalfSpan - Settle, 1, rotator, RigSettings{});
    run.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return run.now() > culmination + HalfSpan; }, int((2 * HalfSpan + Settle + 10) * 1000)));

    // At every read-back, the commanded and the read-back direction against the computed one.
    std::vector<double> commandedErrors, readBackErrors;
    for (const auto &[t, position] : run.readBacks) {
        if (std::abs(t - culmination) > HalfSpan)
            continue;
        const auto last = std::find_if(run.rotatorCommands.rbegin(), run.rotatorCommands.rend(),
                                       [t = t](const Logged &c) { return c.time <= t && c.name == "P"; });
        ASSERT_NE(last, run.rotatorCommands.rend());
        commandedErrors.push_back(SkySeparation(PositionOf(*last), IssAt(t)));
        readBackErrors.push_back(SkySeparation(position, IssAt(t)));
    }
    ASSERT_GE(readBackErrors.size(), std::size_t(2 * HalfSpan / Period * 0.9));
    const double commandedP95 = Percentile95(commandedErrors), readBackP95 = Percentile95(readBackErrors);
    EXPECT_LE(commandedP95, Threshold);
    EXPECT_LE(readBackP95, Threshold + 1);
    const auto moves = std::count_if(run.rotatorCommands.begin(), run.rotatorCommands.end(),
                                     [](const Logged &c) { return c.name == "P"; });
    std::cout << "pass of " << pass.MaxElevation << " deg, " << readBackErrors.size() << " read-backs over "
              << 2 * HalfSpan << " s: p95 commanded " << commandedP95 << " deg, read back " << readBackP95
              << " deg; " << moves << " positions sent\n";
}

} // namespace
