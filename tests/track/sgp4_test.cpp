// SGP4/SDP4 against its judges: the published verification output (every satellite of the set,
// line by line) and, for look angles, python3-sgp4 with the IAU 1982 sidereal time.
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "track/gmst.h"
#include "track/passsearch.h"
#include "track/satview.h"
#include "track/trackingcycle.h"
#include "track/trackmodel.h"
#include "track/utcseconds.h"
#include "samplesets.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <numbers>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

const QString VerificationDir = QStringLiteral(TELLWICK_SGP4_VERIFICATION_DIR);

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun RunProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProgramRun run;
    EXPECT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) << program.toStdString();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// One satellite's part of a verification output: its states by time, and its "#" line if any.
struct SatelliteOutput {
    std::string number;
    std::map<double, std::vector<double>> states;  // minutes -> x y z xdot ydot zdot
    QByteArray errorLine;
};

std::vector<SatelliteOutput> ParseVerification(const QByteArray &text)
{
    std::vector<SatelliteOutput> sats;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (line.trimmed().isEmpty())
            continue;
        if (f.size() == 2 && f[1] == "xx") {
            sats.push_back({f[0].toStdString(), {}, {}});
        } else if (line.startsWith('#')) {
            sats.back().errorLine = line;
        } else {
            std::vector<double> values;
            for (int i = 1; i < 7; ++i)
                values.push_back(f.at(i).toDouble());
            sats.back().states[f[0].toDouble()] = values;
        }
    }
    return sats;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString() << " (python3-sgp4 installed?)";
    return file.readAll();
}

// Where a run stops, and why, in file order: the decaying satellites, those whose eccentricity
// leaves its range, and the sets made to fail (the second run of 20413 is the long one).
const std::vector<std::pair<std::string, QByteArray>> ExpectedErrors = {
    {"22312", "code 1"}, {"28350", "code 1"}, {"28872", "code 6"}, {"29141", "code 6"},
    {"33333", "code 4"}, {"33334", "code 3"}, {"20413", "code 6"},
};

// The minutes of a "# error at <minutes> minutes: ..." line; beyond every time when there is none.
double FailedAt(const QByteArray &errorLine)
{
    if (errorLine.isEmpty())
        return std::numeric_limits<double>::infinity();
    return errorLine.split(' ').value(3).toDouble();
}

} // namespace

TEST(Sgp4Verification, EverySatelliteMatchesThePublishedOutputLineByLine)
{
    const ProgramRun run = RunProgram(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick-track"),
                               {QStringLiteral("--verify"), VerificationDir + QStringLiteral("/SGP4-VER.TLE")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<SatelliteOutput> ours = ParseVerification(run.out);
    const std::vector<SatelliteOutput> published = ParseVerification(ReadAll(VerificationDir + QStringLiteral("/tcppver.out")));
    ASSERT_EQ(ours.size(), published.size());
    ASSERT_EQ(ours.size(), 33u);
    int compared = 0;
    std::vector<std::pair<std::string, QByteArray>> errors;
    for (std::size_t s = 0; s < ours.size(); ++s) {
        const SatelliteOutput &a = ours[s];
        const SatelliteOutput &b = published[s];
        ASSERT_EQ(a.number, b.number);
        // The published file has no error lines: a failed run simply ends (one of them prints a
        // state left over from the satellite before). Every published state before our "#" line
        // must be ours, and no state of ours may be missing from it.
        const double failedAt = FailedAt(a.errorLine);
        for (const auto &[minutes, expected] : b.states) {
            if (minutes >= failedAt)
                continue;
            const auto found = a.states.find(minutes);
            ASSERT_NE(found, a.states.end()) << a.number << " at " << minutes;
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(found->second[i], expected[i], 1e-6) << a.number << " at " << minutes << " column " << i + 2;
            ++compared;
        }
        for (const auto &entry : a.states)
            EXPECT_TRUE(b.states.count(entry.first)) << a.number << " prints " << entry.first;
        if (!a.errorLine.isEmpty())
            errors.push_back({a.number, a.errorLine});
    }
    ASSERT_EQ(errors.size(), ExpectedErrors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first, ExpectedErrors[i].first);
        EXPECT_TRUE(errors[i].second.contains(": " + ExpectedErrors[i].second + " (")) << errors[i].second.toStdString();
    }
    EXPECT_EQ(compared, 665);
}

TEST(Sgp4Verification, LayoutIsThePublishedOne)
{
    const ProgramRun run = RunProgram(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick-track"),
                               {QStringLiteral("--verify"), VerificationDir + QStringLiteral("/SGP4-VER.TLE")});
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "5 xx");
    // The published first state, character for character.
    EXPECT_EQ(lines[1], "       0.00000000    7022.46529266   -1400.08296755       0.03995155  1.893841015  6.405893759  4.534807250");
    EXPECT_TRUE(run.out.contains("\n# error at 25.00000000 minutes: code 4 (semi-latus rectum below 0)\n"));
    // A run from a start other than 0 goes on from there and ends on its stop.
    EXPECT_TRUE(run.out.contains("4632 xx\n       0.00000000"));
    EXPECT_TRUE(run.out.contains("\n   -5184.00000000 "));
    EXPECT_TRUE(run.out.contains("\n   -4896.00000000 "));
}

// Look angles, range and range rate by SGP4 as the program computes them (the tracking cycle and
// the antenna's and radio's view), against python3-sgp4 turned to the station by the same
// published formulas: fifteen satellites (low, polar, Molniya, GPS, geostationary, retrograde)
// over two days around each epoch, from three stations.
TEST(Sgp4LookAngles, AgreeWithPythonSgp4WithinAHundredthOfADegree)
{
    const QString sets = QStringLiteral(TELLWICK_SGP4_SETS_DIR "/realsets.tle");
    const ProgramRun run = RunProgram(QStringLiteral(TELLWICK_TEST_PYTHON),
                               {QStringLiteral(TELLWICK_SGP4_SETS_DIR "/lookangles.py"), sets});
    ASSERT_EQ(run.exitCode, 0) << "python3-sgp4 is a test dependency (scripts/install-deps.sh): " << run.err.toStdString();
    ElementTable table;
    const ElementReadResult read = ReadElementSets(ReadAll(sets).toStdString(), table);
    ASSERT_EQ(read.Names.size(), 15u);
    int compared = 0;
    double worst = 0;
    for (const QByteArray &line : run.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const auto selection = SelectElementSet(table, o.value("sat").toString().toStdString());
        ASSERT_TRUE(selection);
        const StationSite site{o.value("lat").toDouble(), o.value("lon").toDouble(), o.value("height").toDouble(),
                               TrackModel::Sgp4};
        const auto t = static_cast<UtcSeconds>(o.value("time").toDouble());
        TrackState state;
        const CycleResult r = TrackingCycle(selection->CurrentElements, site, CycleTimeAt(t), state);
        ASSERT_TRUE(r.Computed) << line.toStdString();
        const SatView view = SatViewAt(selection->CurrentElements, site, static_cast<double>(t));
        const double el = o.value("el").toDouble();
        const double az = o.value("az").toDouble();
        const double azimuthError = std::fabs(std::remainder(state.SatAzimuth - az, 360.0)) * std::cos(el * std::numbers::pi / 180);
        EXPECT_NEAR(state.SatElevation, el, 0.01) << line.toStdString();
        EXPECT_LT(azimuthError, 0.01) << line.toStdString();
        EXPECT_NEAR(r.SatRange, o.value("range").toDouble(), 0.01) << line.toStdString();
        EXPECT_NEAR(view.Elevation, state.SatElevation, 1e-6);
        EXPECT_NEAR(view.RangeRate, o.value("rate").toDouble(), 1e-5) << line.toStdString();
        worst = std::max({worst, std::fabs(state.SatElevation - el), azimuthError});
        ++compared;
    }
    EXPECT_GT(compared, 6000);
    std::cout << compared << " look angles, worst difference " << worst << " degrees\n";
}

TEST(Sgp4Time, GreenwichSiderealTimeOfIau1982)
{
    const double degrees = 180 / std::numbers::pi;
    EXPECT_NEAR(GmstIau82(2451545.0) * degrees, 280.46061837504, 1e-9);  // J2000.0
    // 1992-08-20 12:14 UT1 (a textbook example): 152.578787886 degrees.
    EXPECT_NEAR(GmstIau82(2448854.5 + 734.0 / 1440) * degrees, 152.578787886, 1e-6);
}

TEST(Sgp4Model, NamesAsTheSettingWritesThem)
{
    EXPECT_EQ(TrackModelNamed("SGP4"), TrackModel::Sgp4);
    EXPECT_EQ(TrackModelNamed(" sgp4 "), TrackModel::Sgp4);
    EXPECT_EQ(TrackModelNamed("Plan13"), TrackModel::Plan13);
    EXPECT_EQ(TrackModelNamed("PLAN 13"), std::nullopt);
    EXPECT_EQ(TrackModelNamed(""), std::nullopt);
    EXPECT_STREQ(TrackModelName(TrackModel::Sgp4), "SGP4");
    EXPECT_STREQ(TrackModelName(TrackModel::Plan13), "PLAN13");
}

// The passes by SGP4: each edge is where the SGP4 elevation crosses 0, and each pass lies within
// seconds of Plan 13's on the same set.
TEST(Sgp4Passes, EdgesAreTheModelsOwnAndCloseToPlan13s)
{
    const UtcSeconds from = 1663574400;  // 2022-09-19
    StationSite munich = Munich;
    munich.Model = TrackModel::Sgp4;
    const std::vector<Pass> sgp4 = FindPasses(IssElements(), munich, from, from + 86400);
    const std::vector<Pass> plan13 = FindPasses(IssElements(), Munich, from, from + 86400);
    ASSERT_EQ(sgp4.size(), plan13.size());
    ASSERT_GE(sgp4.size(), 4u);
    for (std::size_t i = 0; i < sgp4.size(); ++i) {
        const Pass &p = sgp4[i];
        const auto elevation = [&](UtcSeconds t) { return SatViewAt(IssElements(), munich, double(t)).Elevation; };
        EXPECT_GT(elevation(p.Aos), 0);
        EXPECT_LE(elevation(p.Aos - 1), 0);
        EXPECT_GT(elevation(p.Los), 0);
        EXPECT_LE(elevation(p.Los + 1), 0);
        EXPECT_LT(std::llabs(p.Aos - plan13[i].Aos), 30);
        EXPECT_LT(std::llabs(p.Los - plan13[i].Los), 30);
    }
}
