// The antenna and radio controls against rotctld and rigctld on real passes of the sample
// elements: a pass across north, daemons restarted mid-pass, the operator's turn of the dial,
// pre-positioning and parking. Where the rotator's travel does not matter, the clock runs faster
// than real time.
#include "hamlibpass.h"
#include "common/retrypause.h"
#include "equipment/doppler.h"
#include "track/anglemath.h"

#include "fakedaemon.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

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
            EXPECT_EQ(run.notices.filter("Rotator: turning round now (about ").size(), 1) << row.name;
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
// rotator gets its position again, and the radio its mode and frequency, after the daemon listens
// again (within the longest pause and a deadline, however loaded the machine).
TEST_F(HamlibControls, DaemonsRestartedTwentyTimesMidPass)
{
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator), rigctld(HamlibDaemon::Kind::Rig);
    ASSERT_TRUE(Listening({&rotctld, &rigctld}));
    const Pass pass = SamplePass(50, 70);
    RigSettings rig;
    rig.receiver = Loopback(rigctld);
    HamlibPass run(pass.MaxElevationTime - 60, 1, Rotator(rotctld.port(), {-180, 450, 90}), rig);
    int position = 0, mode = 0, frequency = 0;  // how often each was answered
    QObject::connect(&run.antenna.link(), &DaemonLink::exchanged, [&](const DaemonCommand &c, const DaemonReply &r) {
        if (c.name == "P" && r.code == 0)
            ++position;
    });
    QObject::connect(&run.radio.receiver(), &DaemonLink::exchanged, [&](const DaemonCommand &c, const DaemonReply &r) {
        if (r.code == 0 && c.name == "M")
            ++mode;
        else if (r.code == 0 && c.name == "F")
            ++frequency;
    });
    run.start(RadioPlan{"ISS (ZARYA)", 437'800'000, "FM", 15000, std::nullopt, {}});
    ASSERT_TRUE(WaitFor([&] { return position > 0 && mode > 0 && frequency > 0; }));

    for (int restart = 0; restart < 20; ++restart) {
        rotctld.kill();
        rigctld.kill();
        ASSERT_TRUE(WaitFor([&] {
            return run.antenna.link().state() == DaemonState::Pausing && run.radio.receiver().state() == DaemonState::Pausing
                   && !rotctld.isRunning() && !rigctld.isRunning();
        })) << restart;
        ASSERT_TRUE(Listening({&rotctld, &rigctld})) << restart;
        const int before[] = {position, mode, frequency};
        ASSERT_TRUE(WaitFor([&] { return position > before[0] && mode > before[1] && frequency > before[2]; },
                            LongestRetryPauseMs + DaemonClient::DeadlineMs))
            << restart;
    }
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
    // Two more frequencies out on each radio after the turn was seen: the turn was kept or undone.
    std::vector<std::size_t> sent;
    for (const Row &row : rows)
        sent.push_back(Only("F", row.run->downlink).size());
    ASSERT_TRUE(WaitFor([&] {
        return Only("F", rows[0].run->downlink).size() >= sent[0] + 2 && Only("F", rows[1].run->downlink).size() >= sent[1] + 2;
    }, 10000));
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

// rotctld started with a dummy that reaches elevation 90 only, under a setting for a flip rotator:
// the daemon's limit wins, is named once, the plan says it makes no flip, nothing over 90 goes out,
// and the turn round the plain range needs is announced when it comes.
TEST_F(HamlibControls, DaemonReachWinsOverTheSettings)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    daemon.setExtraArguments({QStringLiteral("-C"), QStringLiteral("max_el=90")});
    ASSERT_TRUE(Listening({&daemon}));
    const Pass pass = SamplePass(50, 70);
    HamlibPass run(pass.Aos - 125, 40, Rotator(daemon.port(), {0, 360, 180}, 0.1), RigSettings{});
    run.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return run.now() > pass.Los + 5; }, 30000));
    EXPECT_EQ(run.notices.filter("Rotator: ROTATOR_EL_MAX 180.0 is beyond what the rotator reaches (90.0): 90.0 taken").size(), 1)
        << run.notices.join('\n').toStdString();
    EXPECT_EQ(run.notices.filter("beyond what the rotator reaches").size(), 1);
    ASSERT_FALSE(run.notices.filter("; no flip, the rotator reaches elevation 90.0 at most").isEmpty())
        << run.notices.join('\n').toStdString();
    EXPECT_EQ(run.antenna.limits().elMax, 90);
    const std::vector<AzEl> positions = Positions(run.rotatorCommands);
    ASSERT_GT(positions.size(), 20u);
    for (const AzEl &p : positions)
        EXPECT_LE(p.elevation, 90);
    EXPECT_EQ(run.antenna.link().errorCount(), 0);
    EXPECT_EQ(run.notices.filter(QRegularExpression("^Rotator: turning round now \\(about \\d+ s\\)$")).size(), 1)
        << run.notices.join('\n').toStdString();
}

// The daemon restarted mid-pass, with the clock at ten times real time: the first position on the
// new connection is where the satellite is now (ahead by the threshold), not the one before.
TEST_F(HamlibControls, AfterAReconnectTheCurrentPositionGoesFirst)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    ASSERT_TRUE(Listening({&daemon}));
    const Pass pass = SamplePass(50, 70);
    HamlibPass run(pass.MaxElevationTime - 100, 10, Rotator(daemon.port(), {-180, 450, 90}, 0.2), RigSettings{});
    run.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return !Positions(run.rotatorCommands).empty() && run.antenna.link().isAnswering(); }));
    daemon.kill();
    ASSERT_TRUE(WaitFor([&] { return run.antenna.link().state() == DaemonState::Pausing; }));
    const AzEl before = Positions(run.rotatorCommands).back();
    const std::size_t sentBefore = run.rotatorCommands.size();
    RunEventsFor(1500);  // 15 s of the pass
    ASSERT_TRUE(Listening({&daemon}));
    const auto since = [&] { return std::vector<Logged>(run.rotatorCommands.begin() + long(sentBefore), run.rotatorCommands.end()); };
    ASSERT_TRUE(WaitFor([&] { return !Only("P", since()).empty(); }, 5000));
    const std::vector<Logged> after = since();
    ASSERT_EQ(after.front().name, "\\dump_state");
    const Logged first = Only("P", after).front();
    EXPECT_LE(SkySeparation(PositionOf(first), IssAt(first.time)), 5);
    EXPECT_GT(SkySeparation(before, IssAt(first.time)), 5);
}

// ROTATOR_MIN_EL and ROTATOR_AZ_OFFSET: the antenna waits at 20 degrees where the satellite will
// rise over them, never looks lower, and every azimuth goes out turned by the offset.
TEST_F(HamlibControls, MinimumElevationAndAzimuthOffset)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    ASSERT_TRUE(Listening({&daemon}));
    const Pass pass = SamplePass(50, 70);
    RotatorSettings settings = Rotator(daemon.port(), {-180, 450, 90}, 0.1);
    settings.minElevation = 20;
    settings.azimuthOffset = 10;
    HamlibPass run(pass.Aos - 125, 40, settings, RigSettings{});
    run.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return run.now() > pass.MaxElevationTime; }, 30000));
    double rise = pass.Aos;
    while (IssAt(rise).elevation < 20)
        ++rise;
    const std::vector<AzEl> positions = Positions(run.rotatorCommands);
    ASSERT_GT(positions.size(), 5u);
    EXPECT_NEAR(Wrap360(positions.front().azimuth - 10), IssAt(rise).azimuth, 0.5);
    EXPECT_EQ(positions.front().elevation, 20);
    for (const Logged &c : Only("P", run.rotatorCommands)) {
        const AzEl p = PositionOf(c);
        EXPECT_GE(p.elevation, 20);
        if (IssAt(c.time).elevation > 21) {
            EXPECT_LE(SkySeparation({p.azimuth - 10, p.elevation}, IssAt(c.time)), 5.5) << c.time - pass.Aos;
        }
    }
    // Read back, the rotator's azimuth has the offset taken off again.
    const std::optional<AzEl> read = run.antenna.link().position();
    ASSERT_TRUE(read && run.antenna.lookingAt());
    EXPECT_NEAR(run.antenna.lookingAt()->azimuth, Wrap360(read->azimuth - 10), 0.01);
}

// The operator stops the rotator, parks it and gives it back.
TEST_F(HamlibControls, StopParkAndFollowAgainByHand)
{
    FakeDaemon daemon;
    const Pass pass = SamplePass(50, 70);
    RotatorSettings settings = Rotator(daemon.port(), {-180, 450, 90}, 0.2);
    settings.park = AzEl{123, 45};
    HamlibPass run(pass.MaxElevationTime - 100, 10, settings, RigSettings{});
    run.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return !Positions(run.rotatorCommands).empty(); }));
    run.antenna.halt();
    ASSERT_TRUE(WaitFor([&] { return daemon.received.contains("+S"); }));
    const std::size_t stopped = run.rotatorCommands.size();
    RunEventsFor(1000);  // 10 s of the pass: the satellite moves on, the antenna does not
    EXPECT_TRUE(Only("P", {run.rotatorCommands.begin() + long(stopped), run.rotatorCommands.end()}).empty());
    EXPECT_TRUE(run.antenna.statusLine().contains(", stopped by hand"));
    run.antenna.park();
    ASSERT_TRUE(WaitFor([&] { return daemon.received.contains("+P 123.00 45.00"); }));
    EXPECT_TRUE(run.antenna.statusLine().contains(", parked by hand"));
    run.antenna.followAgain();
    ASSERT_TRUE(WaitFor([&] { return PositionOf(Only("P", run.rotatorCommands).back()) != AzEl{123, 45}; }));
    EXPECT_LE(SkySeparation(PositionOf(Only("P", run.rotatorCommands).back()), IssAt(run.now())), 6);
    EXPECT_EQ(run.notices.filter(QRegularExpression("^Rotator: (stopped by hand|parked by hand at az 123.0 el 45.0|following again)$")).size(), 3)
        << run.notices.join('\n').toStdString();
}

// An S-band downlink behind a down-converter, near the peak where the shift moves fastest: each
// dial is RF - LO for the middle of the second it stands for. Between passes the line shows the
// next pass's first shift, and the dial waits there.
TEST_F(HamlibControls, ConverterDialForTheMiddleOfItsPeriod)
{
    HamlibDaemon during(HamlibDaemon::Kind::Rig), between(HamlibDaemon::Kind::Rig);
    ASSERT_TRUE(Listening({&during, &between}));
    const Pass pass = SamplePass(50, 70);
    constexpr qint64 Downlink = 2'401'500'000, Lo = 1'968'000'000;
    const RadioPlan plan{"ISS (ZARYA)", Downlink, "FM", 15000, std::nullopt, {}};
    RigSettings rig;
    rig.receiver = Loopback(during);
    rig.downlinkLoHz = Lo;
    HamlibPass up(pass.MaxElevationTime - 5, 1, RotatorSettings{}, rig);
    rig.receiver = Loopback(between);
    HamlibPass down(pass.Los + 60, 1, RotatorSettings{}, rig);
    up.start(plan);
    down.start(plan);
    ASSERT_TRUE(WaitFor([&] { return Only("F", up.downlink).size() >= 5; }, 10000));
    const auto dialAt = [](double t) {
        return DownlinkDial(Downlink, SatViewAt(IssElements(), Munich, t).RangeRate) - Lo;
    };
    for (const Logged &f : Only("F", up.downlink)) {
        const double sent = f.arguments.toDouble();
        EXPECT_NEAR(sent, dialAt(f.time + 0.5), 40) << f.time;
        // Set for the start of the second instead, it would lag by more than the step allows.
        EXPECT_GT(std::abs(sent - dialAt(f.time)), 80) << f.time;
    }
    EXPECT_TRUE(up.radio.statusLine().contains(", Doppler +") || up.radio.statusLine().contains(", Doppler -"));

    const Pass next = FindPasses(IssElements(), Munich, pass.Los + 60, pass.Los + 86400).front();
    ASSERT_TRUE(WaitFor([&] { return !Only("F", down.downlink).empty(); }));
    const QString aos = QDateTime::fromSecsSinceEpoch(next.Aos, QTimeZone::utc()).toString("HH:mm:ss");
    EXPECT_TRUE(down.radio.statusLine().contains(", Doppler at AOS " + aos + " UTC: +")) << down.radio.statusLine().toStdString();
    EXPECT_NEAR(Only("F", down.downlink).front().arguments.toDouble(), dialAt(next.Aos), 1);
}

// A station tracking with SGP4 points and tunes by that model, against the real daemons: each
// dial for the middle of its second and each position for its moment, as the model computes them.
TEST_F(HamlibControls, AnSgp4StationPointsAndTunesByItsModel)
{
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator), rigctld(HamlibDaemon::Kind::Rig);
    ASSERT_TRUE(Listening({&rotctld, &rigctld}));
    StationSite site = Munich;
    site.Model = TrackModel::Sgp4;
    const Pass pass = SamplePass(50, 70);
    constexpr qint64 Downlink = 437'800'000;
    RigSettings rig;
    rig.receiver = Loopback(rigctld);
    // A minute before the peak, where the shift is kilohertz and the antenna high.
    HamlibPass run(pass.MaxElevationTime - 60, 1, Rotator(rotctld.port(), {-180, 450, 90}), rig);
    run.antenna.setSite(site);
    run.radio.setSite(site);
    run.start(RadioPlan{"ISS (ZARYA)", Downlink, "FM", 15000, std::nullopt, {}});
    ASSERT_TRUE(WaitFor([&] { return Only("F", run.downlink).size() >= 3 && !Only("P", run.rotatorCommands).empty(); }, 10000));
    for (const Logged &f : Only("F", run.downlink))
        EXPECT_NEAR(f.arguments.toDouble(), DownlinkDial(Downlink, SatViewAt(IssElements(), site, f.time + 0.5).RangeRate), 40)
            << f.time;
    const Logged first = Only("P", run.rotatorCommands).front();
    const SatView seen = SatViewAt(IssElements(), site, first.time);
    EXPECT_LT(SkySeparation(PositionOf(first), AzEl{seen.Azimuth, seen.Elevation}), 5) << first.arguments.constData();
}

// A daemon that says its rotator tilts over but refuses the first position over 90: one line, and
// from then on the pass is planned without a flip and the antenna follows it.
TEST_F(HamlibControls, RefusedFlipFallsBack)
{
    FakeDaemon daemon;
    daemon.refusedAbove = 90;
    const Pass pass = SamplePass(50, 70);
    HamlibPass run(pass.Aos - 125, 40, Rotator(daemon.port(), {0, 360, 180}, 0.1), RigSettings{});
    run.start(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return run.now() > pass.MaxElevationTime + 60; }, 30000));
    EXPECT_EQ(run.notices.filter(QRegularExpression("^Rotator: elevation \\d+\\.\\d refused, the rotator does not tilt over: no flip from now on$")).size(), 1)
        << run.notices.join('\n').toStdString();
    EXPECT_EQ(run.antenna.link().errorCount(), 1);
    EXPECT_EQ(run.antenna.limits().elMax, 90);
    const std::vector<Logged> positions = Only("P", run.rotatorCommands);
    const auto refused = std::find_if(positions.begin(), positions.end(), [](const Logged &c) { return PositionOf(c).elevation > 90; });
    ASSERT_NE(refused, positions.end());
    EXPECT_TRUE(std::none_of(refused + 1, positions.end(), [](const Logged &c) { return PositionOf(c).elevation > 90; }));
    EXPECT_LE(SkySeparation(*run.antenna.link().commanded(), IssAt(run.now())), 10);
}

} // namespace
