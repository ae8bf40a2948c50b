// Three minutes and more around the culmination of a real pass, in real time, against rotctld and
// two rigctld: how closely the antenna follows the satellite, and how closely the dials follow
// the Doppler shift computed here from the tracking library.
#include "hamlibpass.h"
#include "equipment/doppler.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace {

constexpr double Threshold = 5;
constexpr double Period = 1;
constexpr qint64 Step = 50;  // Hz: near the pass's ends the uplink dial moves slower than that
constexpr qint64 DownlinkHz = 437'800'000;
constexpr qint64 UplinkHz = 145'990'000;
constexpr double Settle = 40;     // seconds for the rotator to reach the pass before the measure
constexpr double HalfSpan = 95;   // seconds either side of the culmination

TEST(RealTimePass, PointsAndTunesAroundTheCulmination)
{
    if (!HamlibDaemon::Installed())
        GTEST_SKIP() << "rotctld/rigctld not installed (libhamlib-utils)";
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator), rig(HamlibDaemon::Kind::Rig), rigTx(HamlibDaemon::Kind::Rig);
    for (HamlibDaemon *d : {&rotctld, &rig, &rigTx})
        d->start();
    ASSERT_TRUE(WaitFor([&] { return rotctld.isListening() && rig.isListening() && rigTx.isListening(); }));

    const Pass pass = SamplePass(50, 70);  // across north at its peak
    ASSERT_GT(pass.MaxElevation, 50);
    const double culmination = pass.MaxElevationTime;
    RotatorSettings rotator;
    rotator.address = Loopback(rotctld);
    rotator.threshold = Threshold;
    rotator.period = Period;
    rotator.limits = {-180, 450, 90};  // the dummy's own range
    RigSettings radio;
    radio.receiver = Loopback(rig);
    radio.transmitter = Loopback(rigTx);
    radio.period = Period;
    radio.step = Step;
    HamlibPass run(culmination - HalfSpan - Settle, 1, rotator, radio);
    run.start(RadioPlan{"ISS (ZARYA)", DownlinkHz, "FM", 15000, UplinkHz, "FM"});
    ASSERT_TRUE(WaitFor([&] { return run.now() > culmination + HalfSpan; }, int((2 * HalfSpan + Settle + 10) * 1000)));

    // Pointing: at every read-back, the commanded and the read-back direction against the computed one.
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

    // Frequencies: each F against the Doppler shift at the moment it went out, within 1 Hz plus
    // half a period of the shift's change; at most one per period (each waits for a reading of
    // the dial, whose round trip varies by some tens of milliseconds); none below the step.
    double worstDownlinkHz = 0;
    for (const auto &[dial, hz, shifted] : {std::tuple{&run.downlink, DownlinkHz, &DownlinkDial},
                                            std::tuple{&run.uplink, UplinkHz, &UplinkDial}}) {
        const Logged *previous = nullptr;
        int sent = 0;
        for (const Logged &c : *dial) {
            if (c.name != "F")
                continue;
            ++sent;
            const auto expected = [&, hz = hz, shifted = shifted](double t) {
                return shifted(double(hz), SatViewAt(IssElements(), Munich, t).RangeRate);
            };
            const double rate = std::abs(expected(c.time + 0.5) - expected(c.time - 0.5));
            const double error = std::abs(c.arguments.toLongLong() - expected(c.time));
            EXPECT_LE(error, 1 + rate * Period / 2) << c.arguments.constData() << " at " << c.time;
            if (hz == DownlinkHz)
                worstDownlinkHz = std::max(worstDownlinkHz, error);
            if (previous) {
                EXPECT_GE(c.time - previous->time, Period - 0.1) << c.arguments.constData();
                EXPECT_GE(std::llabs(c.arguments.toLongLong() - previous->arguments.toLongLong()), Step);
            }
            previous = &c;
        }
        EXPECT_GT(sent, 20);
    }
    EXPECT_LE(worstDownlinkHz, 80);
    const auto moves = std::count_if(run.rotatorCommands.begin(), run.rotatorCommands.end(),
                                     [](const Logged &c) { return c.name == "P"; });
    std::cout << "pass of " << pass.MaxElevation << " deg, " << readBackErrors.size() << " read-backs over "
              << 2 * HalfSpan << " s: p95 commanded " << commandedP95 << " deg, read back " << readBackP95
              << " deg; " << moves << " positions sent; worst downlink F "
              << worstDownlinkHz << " Hz from the computed dial\n";
}

} // namespace
