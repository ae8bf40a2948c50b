// The antenna and radio controls against rotctld and rigctld on real passes of the sample
// elements: a pass across north, daemons restarted mid-pass, the operator's turn of the dial,
// pre-positioning and parking. Where the rotator's travel does not matter, the clock runs faster
// than real time.
#include "hamlibpass.h"
#include "equipment/doppler.h"

#include "fakedaemon.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>

namespace {

class HamlibControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HamlibDaemon::Installed())
            GTEST_SKIP() << "rotctld/rigctld not installed (libhamlib-utils)";
    }

    static bool Listening(std::initializer_list<HamlibDaemon *> daemons)
    {
        for (HamlibDaemon *d : daemons)
            d->start();
        return WaitFor([&] {
            return std::all_of(daemons.begin(), daemons.end(), [](HamlibDaemon *d) { return d->isListening(); });
        });
    }

    static RotatorSettings Rotator(quint16 port, const RotatorLimits &limits, double period = 1)
    {
        RotatorSettings s;
        s.address = DaemonAddress{QStringLiteral("127.0.0.1"), port};
        s.limits = limits;
        s.period = period;
        return s;
    }
};

// The commands of one kind ("P", "F"), readings left out.
std::vector<Logged> Only(const QByteArray &name, const std::vector<Logged> &commands)
{
    std::vector<Logged> out;
    std::copy_if(commands.begin(), commands.end(), std::back_inserter(out), [&name](const Logged &c) { return c.name == name; });
    return out;
}

std::vector<AzEl> Positions(const std::vector<Logged> &commands)
{
    std::vector<AzEl> out;
    for (const Logged &c : Only("P", commands))
        out.push_back(PositionOf(c));
    return out;
}

// The sample pass crosses north at its peak (263 -> 351 -> 71 degrees). Run at 40 times real time
// from before the pre-positioning to after LOS; only the commands count here.
TEST_F(HamlibControls, PassAcrossNorthStaysWithinTheLimits)
{
    HamlibDaemon overwindDaemon(HamlibDaemon::Kind::Rotator), plainDaemon(HamlibDaemon::Kind::Rotator);
    ASSERT_TRUE(Listening({&overwindDaemon, &plainDaemon}));
    FakeDaemon flipDaemon;  // the dummy rotator takes no elevation over 90
    const Pass pass = SamplePass(50, 70);
    struct Row {
        const char *name;
        quint16 port;
        RotatorLimits limits;
        std::unique_ptr<HamlibPass> run = nullptr;
    } rows[] = {{"overwind", overwindDaemon.port(), {0, 450, 90}},
                {"flip", flipDaemon.port(), {0, 360, 180}},
                {"plain", plainDaemon.port(), {0, 360, 90}}};
    for (Row &row : rows) {
        row.run = std::make_unique<HamlibPass>(pass.Aos - 125, 40, Rotator(row.port, row.limits, 0.1), RigSettings{});
        row.run->start(std::nullopt);
    }
    ASSERT_TRUE(WaitFor([&] { return rows[0].run->now() > pass.Los + 5; }, 30000));

    for (Row &row : rows) {
        const HamlibPass &run = *row.run;
        const std::vector<AzEl> all = Positions(run.rotatorCommands);
        ASSERT_GT(all.size(), 20u) << row.name;
        std::vector<AzEl> midPass;
        for (const Logged &c : run.rotatorCommands) {
            if (c.name == "P" && c.time >= pass.Aos && c.time <= pass.Los)
                midPass.push_back(PositionOf(c));
        }
        for (const AzEl &p : all) {
            EXPECT_TRUE(p.azimuth >= row.limits.azMin && p.azimuth <= row.limits.azMax) << row.name << ' ' << p.azimuth;
            EXPECT_TRUE(p.elevation >= 0 && p.elevation <= row.limits.elMax) << row.name << ' ' << p.elevation;
        }
        int turns = 0;
        for (std::size_t i = 1; i < midPass.size(); ++i)
            turns += std::abs(midPass[i].azimuth - midPass[i - 1].azimuth) > 180;
        // The first position went out before AOS, to where the pass begins.
        const Logged first = Only("P", run.rotatorCommands).front();
        EXPECT_LT(first.time, pass.Aos) << row.name;
        EXPECT_LT(SkySeparation(PositionOf(first), {pass.AosAzimuth, 0}), 1) << row.name;
        if (std::string(row.name) == "plain") {
            EXPECT_EQ(turns, 1) << row.name;
            const QString plan = "pass of ISS (ZARYA) at " + QDateTime::fromSecsSinceEpoch(pass.Aos, QTimeZone::utc()).toString("HH:mm:ss")
                                 + " UTC, highest 54.8°: the rotator's stop lies inside the pass, it turns round at ";
            EXPECT_EQ(run.notices.filter(plan).size(), 1) << run.notices.join('\n').toStdString();
        } else {
            EXPECT_EQ(turns, 0) << row.name;
        }
        if (std::string(row.name) == "overwind") {
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const AzEl &p) { return p.azimuth > 360; }));
        }
        if (std::string(row.name) == "flip") {
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const AzEl &p) { return p.elevation > 90; }));
        }
    }
}

// Both daemons killed and started again twenty times in the middle of a pass: each time the
// rotator gets its position again, and the radio its mode and frequency, within 2 s of the daemon
// listening again.
TEST_F(HamlibControls, DaemonsRestartedTwentyTimesMidPass)
{
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator), rigctld(HamlibDaemon::Kind::Rig);
    ASSERT_TRUE(Listening({&rotctld, &rigctld}));
    const Pass pass = SamplePass(50, 70);
    RigSettings rig;
    rig.receiver = Loopback(rigctld);
    HamlibPass run(pass.MaxElevationTime - 60, 1, Rotator(rotctld.port(), {-180, 450, 90}), rig);
    QElapsedTimer clock;
    clock.start();
    qint64 position = -1, mode = -1, frequency = -1;  // when each was last answered
    QObject::connect(&run.antenna.link(), &DaemonLink::exchanged, [&](const DaemonCommand &c, const DaemonReply &r) {
        if (c.name == "P" && r.code == 0)
            position = clock.elapsed();
    });
    QObject::connect(&run.radio.receiver(), &DaemonLink::exchanged, [&](const DaemonCommand &c, const DaemonReply &r) {
        if (r.code == 0 && c.name == "M")
            mode = clock.elapsed();
        else if (r.code == 0 && c.name == "F")
            frequency = clock.elapsed();
    });
    run.start(RadioPlan{"ISS (ZARYA)", 437'800'000, "FM", 15000, std::nullopt, {}});
    ASSERT_TRUE(WaitFor([&] { return position >= 0 && mode >= 0 && frequency >= 0; }));

    std::vector<qint64> resumedMs;
    for (int restart = 0; restart < 20; ++restart) {
        rotctld.kill();
        rigctld.kill();
        ASSERT_TRUE(WaitFor([&] {
            return run.antenna.link().state() == DaemonState::Pausing && run.radio.receiver().state() == DaemonState::Pausing
                   && !rotctld.isRunning() && !rigctld.isRunning();
        })) << restart;
        ASSERT_TRUE(Listening({&rotctld, &rigctld})) << restart;
        const qint64 listening = clock.elapsed();
        ASSERT_TRUE(WaitFor([&] { return position > listening && mode > listening && frequency > listening; }, 5000))
            << restart;
        resumedMs.push_back(std::max({position, mode, frequency}) - listening);
    }
    EXPECT_LE(*std::max_element(resumedMs.begin(), resumedMs.end()), 2000);
    std::cout << "tracking resumed after " << *std::min_element(resumedMs.begin(), resumedMs.end()) << " to "
              << *std::max_element(resumedMs.begin(), resumedMs.end()) << " ms of the daemons listening again\n";
}

// The operator turns the receiver's dial during the pass: the turn is kept as an offset, or with
// RIG_DIAL_OFFSET = OFF undone at the next period.
TEST_F(HamlibControls, OperatorDialTurnKeptOrUndone)
{
    HamlibDaemon keepDaemon(HamlibDaemon::Kind::Rig), undoDaemon(HamlibDaemon::Kind::Rig);
    ASSERT_TRUE(Listening({&keepDaemon, &undoDaemon}));
    const Pass pass = SamplePass(50, 70);
    struct Row {
        bool keep;
        HamlibDaemon *daemon;
        std::unique_ptr<HamlibPass> run = nullptr;
    } rows[] = {{true, &keepDaemon}, {false, &undoDaemon}};
    for (Row &row : rows) {
        RigSettings rig;
        rig.receiver = Loopback(*row.daemon);
        rig.keepDialOffset = row.keep;
        // Near the peak, where the Doppler shift moves by far more than the step each period.
        row.run = std::make_unique<HamlibPass>(pass.MaxElevationTime - 40, 1, RotatorSettings{}, rig);
        row.run->start(RadioPlan{"ISS (ZARYA)", 437'800'000, "FM", 15000, std::nullopt, {}});
    }
    for (Row &row : rows) {
        const RigLink &rig = row.run->radio.receiver();
        ASSERT_TRUE(WaitFor([&] { return rig.commandedFrequency() && rig.frequency() == rig.commandedFrequency(); }));
    }
    // The operator, on a connection of his own.
    QTcpSocket knobs[2];
    for (int i = 0; i < 2; ++i) {
        const qint64 dial = *rows[i].run->radio.receiver().frequency();
        knobs[i].connectToHost(QHostAddress::LocalHost, rows[i].daemon->port());
        QObject::connect(&knobs[i], &QTcpSocket::connected, [&knobs, i, dial] {
            knobs[i].write("F " + QByteArray::number(dial + 700) + '\n');
        });
    }
    ASSERT_TRUE(WaitFor([&] { return rows[0].run->radio.dialOffset() != 0; }, 4000));
    RunEventsFor(2500);  // two more periods
    for (Row &row : rows) {
        const Logged last = Only("F", row.run->downlink).back();
        const double computed = DownlinkDial(437'800'000, SatViewAt(IssElements(), Munich, last.time).RangeRate);
        const double offset = row.keep ? 700 : 0;
        EXPECT_NEAR(last.arguments.toDouble() - computed, offset, 150) << row.keep;
        EXPECT_NEAR(double(row.run->radio.dialOffset()), offset, 150) << row.keep;
        EXPECT_EQ(row.run->radio.statusLine().contains("offset +"), row.keep);
    }
}

// Before AOS the antenna goes to where the pass begins; after LOS to the park position.
TEST_F(HamlibControls, PrePositionsBeforeAosAndParksAfterLos)
{
    HamlibDaemon early(HamlibDaemon::Kind::Rotator), late(HamlibDaemon::Kind::Rotator);
    ASSERT_TRUE(Listening({&early, &late}));
    const Pass pass = SamplePass(50, 70);
    RotatorSettings before = Rotator(early.port(), {-180, 450, 90});
    before.lead = 120;
    RotatorSettings after = Rotator(late.port(), {-180, 450, 90});
    after.park = AzEl{10, 80};
    HamlibPass waiting(pass.Aos - 122, 1, before, RigSettings{});
    HamlibPass ending(pass.Los - 2, 1, after, RigSettings{});
    waiting.start(std::nullopt);
    ending.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return ending.now() > pass.Los + 3; }));

    ASSERT_FALSE(Positions(waiting.rotatorCommands).empty());
    EXPECT_GE(Only("P", waiting.rotatorCommands).front().time, pass.Aos - 120);
    EXPECT_LT(SkySeparation(Positions(waiting.rotatorCommands).front(), {pass.AosAzimuth, 0}), 0.01);
    EXPECT_EQ(waiting.antenna.phase(), AntennaControl::Phase::PrePositioning);
    EXPECT_EQ(Positions(ending.rotatorCommands).back(), (AzEl{10, 80}));
    EXPECT_GT(Only("P", ending.rotatorCommands).back().time, double(pass.Los));
    EXPECT_EQ(ending.notices.filter("Rotator: LOS of ISS (ZARYA), parking at az 10.0 el 80.0").size(), 1);
    EXPECT_EQ(ending.antenna.phase(), AntennaControl::Phase::Parked);
}

} // namespace
