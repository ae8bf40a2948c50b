// tellwick-track run as a program: its JSON lines agree with the tracking code, and bad input
// gives one line on standard error and exit status 2.
#include "track/passsearch.h"
#include "samplesets.h"
#include "tempstation.h"
#include "track/trackingcycle.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Holds one run of the tool: its exit code, which stays -1 unless the process ended normally, and
// all of its standard output and error. lines() parses each non-empty output line as JSON,
// skipping the empty piece after the final newline. A line that is not a JSON object yields an
// empty object, so a check on it fails on missing keys.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QList<QJsonObject> lines() const
    {
        QList<QJsonObject> objects;
        for (const QByteArray &line : out.split('\n')) {
            if (!line.isEmpty())
                objects.append(QJsonDocument::fromJson(line).object());
        }
        return objects;
    }
};

// Each test gets its own TempStation holding sets.tle, one element set written as a name line and
// two element lines ended by CRLF. Every test that reads it therefore also covers CRLF line ends.
class TrackTool : public ::testing::Test {
protected:
    TrackTool()
    {
        station.write(QStringLiteral("sets.tle"),
                      QByteArray::fromStdString(IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n"));
    }

    // Prepends --tle with the fixture's file and the station site to the test's own arguments.
    // Tests that need another file or site call runTool directly instead.
    ToolRun track(QStringList arguments) const
    {
        const QStringList site = {QStringLiteral("--lat"), QStringLiteral("48.15"), QStringLiteral("--lon"),
                                  QStringLiteral("11.58"), QStringLiteral("--height"), QStringLiteral("520")};
        // The site goes in as latitude 48.15, longitude 11.58 and height 520. The munich field
        // holds the same place with height 0.52, and the exact comparisons below hold only if the
        // tool turns 520 into that 0.52.
        return runTool(QStringList{QStringLiteral("--tle"), station.file(QStringLiteral("sets.tle"))} + site + arguments);
    }

    // Runs the program from the directory named by TELLWICK_BIN with the given arguments and
    // collects what it wrote.
    static ToolRun runTool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick-track"), arguments);
        ToolRun run;
        // If the tool has not stopped within the 20000 limit, this expectation fails, but the
        // fields below are still filled from what is there.
        EXPECT_TRUE(WaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000));
        // A crash gives -1 here, so a test that expects 0 or 2 fails on it.
        run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        run.out = tool.readAllStandardOutput();
        run.err = tool.readAllStandardError();
        return run;
    }

    // Matches the name line written into sets.tle.
    static QStringList Sat() { return {QStringLiteral("--sat"), QString::fromStdString(IssName)}; }

    TempStation station;
    // Tests compute their expected values with this site, so it must change together with the
    // arguments in track().
    const StationSite munich{48.15, 11.58, 0.52};
};

TEST_F(TrackTool, OneLinePerTimeWithTheCycleValues)
{
    // The first time carries .900 of a second, and its line shows 08:05:09Z, so fractions are
    // dropped, not rounded. The second is given at +02:00 and comes out as 16:57:28Z, two hours
    // earlier in UTC.
    const ToolRun run = track(Sat() + QStringList{QStringLiteral("--at"), QStringLiteral("2022-09-19T08:05:09.900Z"),
                                              QStringLiteral("--at"), QStringLiteral("2022-09-19T18:57:28+02:00")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QJsonObject> lines = run.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(QStringLiteral("Time")).toString(), QStringLiteral("2022-09-19T08:05:09Z"));
    EXPECT_EQ(lines[1].value(QStringLiteral("Time")).toString(), QStringLiteral("2022-09-19T16:57:28Z"));

    TrackState state;
    // A fresh TrackState at the UTC time of the second line gives the values the tool must print.
    const CycleResult r = TrackingCycle(IssElements(), munich, {19, 9, 2022, 16, 57, 28}, state);
    const QJsonObject &o = lines[1];
    EXPECT_EQ(o.value(QStringLiteral("DayNumber")).toInt(), r.DayNumber);
    const std::pair<const char *, double> numbers[] = {
        {"DayFraction", r.DayFraction},     {"EpochDay", r.EpochDay},
        {"ElapsedDays", r.ElapsedDays},     {"SiderealAngle", r.SiderealAngle},
        {"SatAzimuth", state.SatAzimuth},   {"SatElevation", state.SatElevation},
        {"SubSatLat", state.SubSatLat},     {"SubSatLon", state.SubSatLon},
        {"SatDistance", r.SatDistance},     {"SatRange", r.SatRange},
        {"Illumination", state.Illumination},
    };
    // Compared with EXPECT_EQ, not EXPECT_NEAR, so each double must come through the JSON text
    // unchanged.
    for (const auto &[key, value] : numbers)
        EXPECT_EQ(o.value(QLatin1String(key)).toDouble(), value) << key;
    EXPECT_EQ(o.value(QStringLiteral("Eclipsed")).toBool(), state.Eclipsed);
    EXPECT_TRUE(o.value(QStringLiteral("Computed")).toBool());
    // The time lies at the peak of a pass, so the angles checked above belong to a satellite above
    // the horizon.
    EXPECT_GT(state.SatElevation, 0);  // the peak of a pass over the station
}

// --model sgp4: the values of the tracking cycle with SGP4, which reads the set's drag term.
TEST_F(TrackTool, ModelSgp4GivesTheSgp4Cycle)
{
    const ToolRun run = track(Sat() + QStringList{QStringLiteral("--model"), QStringLiteral("sgp4"), QStringLiteral("--at"),
                                                  QStringLiteral("2022-09-19T16:57:28Z")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    OrbitalElements iss = IssElements();
    // Set to the drag term the tool reads from the element line, so the SGP4 cycle here starts
    // from the same elements as the tool.
    iss.Bstar = 0.46269e-4;
    StationSite site = munich;
    site.Model = TrackModel::Sgp4;
    TrackState sgp4, plan13;
    TrackingCycle(iss, site, {19, 9, 2022, 16, 57, 28}, sgp4);
    TrackingCycle(iss, munich, {19, 9, 2022, 16, 57, 28}, plan13);
    const QJsonObject o = run.lines().value(0);
    EXPECT_EQ(o.value(QStringLiteral("SatElevation")).toDouble(), sgp4.SatElevation);
    EXPECT_EQ(o.value(QStringLiteral("SatAzimuth")).toDouble(), sgp4.SatAzimuth);
    // The two models must differ, which shows --model is not ignored, yet agree within 1 degree of
    // elevation.
    EXPECT_NE(sgp4.SatElevation, plan13.SatElevation);
    EXPECT_NEAR(sgp4.SatElevation, plan13.SatElevation, 1);
}

TEST_F(TrackTool, RangeWithStep)
{
    // Steps of 7 s from 00:00:00 give 0, 7 and 14 s. The next, 21 s, lies past --to at 20 s, so
    // there are three lines.
    const ToolRun run = track(Sat() + QStringList{QStringLiteral("--from"), QStringLiteral("2022-09-19T00:00:00Z"),
                                              QStringLiteral("--to"), QStringLiteral("2022-09-19T00:00:20Z"),
                                              QStringLiteral("--step"), QStringLiteral("7")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList times;
    for (const QJsonObject &o : run.lines())
        times.append(o.value(QStringLiteral("Time")).toString());
    EXPECT_EQ(times, QStringList({QStringLiteral("2022-09-19T00:00:00Z"), QStringLiteral("2022-09-19T00:00:07Z"),
                                  QStringLiteral("2022-09-19T00:00:14Z")}));
}

TEST_F(TrackTool, PassesOfADay)
{
    const ToolRun run = track(Sat() + QStringList{QStringLiteral("--from"), QStringLiteral("2022-09-19T00:00:00Z"),
                                              QStringLiteral("--to"), QStringLiteral("2022-09-19T15:22:00Z"),
                                              QStringLiteral("--passes")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QJsonObject> lines = run.lines();
    // 1663545600 and 1663600920 are the --from and --to times in Unix seconds. Their difference,
    // 55320 s, is 15 h 22 min. Each pass FindPasses returns must give one line.
    const std::vector<Pass> expected = FindPasses(IssElements(), munich, 1663545600, 1663600920);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size()));
    ASSERT_GE(lines.size(), 2);
    const QJsonObject &first = lines.first();
    EXPECT_EQ(first.value(QStringLiteral("AOS")).toString(), QStringLiteral("2022-09-19T13:40:43Z"));
    EXPECT_EQ(first.value(QStringLiteral("LOS")).toString(), QStringLiteral("2022-09-19T13:48:44Z"));
    EXPECT_EQ(first.value(QStringLiteral("MaxElevationTime")).toString(), QStringLiteral("2022-09-19T13:44:43Z"));
    EXPECT_EQ(first.value(QStringLiteral("MaxElevation")).toDouble(), expected.front().MaxElevation);
    EXPECT_EQ(first.value(QStringLiteral("AosAzimuth")).toDouble(), expected.front().AosAzimuth);
    EXPECT_EQ(first.value(QStringLiteral("LosAzimuth")).toDouble(), expected.front().LosAzimuth);
    // The default of true makes a missing "partial" key fail the check.
    EXPECT_FALSE(first.value(QStringLiteral("partial")).toBool(true));
    // The range ends in the middle of the last pass.
    const QJsonObject &last = lines.last();
    // When --to falls inside a pass, that pass's LOS is the range end itself and it is marked
    // partial.
    EXPECT_EQ(last.value(QStringLiteral("LOS")).toString(), QStringLiteral("2022-09-19T15:22:00Z"));
    EXPECT_TRUE(last.value(QStringLiteral("partial")).toBool());
}

// Each case must end with status 2, print nothing on standard output, and write exactly one line
// on standard error, starting with the program's name. track() adds the file and the site to every
// case, so each one fails only on its own arguments.
TEST_F(TrackTool, BadInputGivesOneLineAndStatus2)
{
    const QString at = QStringLiteral("2022-09-19T08:05:09Z");
    // These cover an unknown option, an unreadable time, --at mixed with --passes, --to before
    // --from, a step of 0, no time, no --sat, two other spellings of a name, an empty name, an
    // unknown model, --verify mixed with --at, and --verify of a file that does not exist.
    const QStringList cases[] = {
        Sat() + QStringList{QStringLiteral("--bogus")},
        Sat() + QStringList{QStringLiteral("--at"), QStringLiteral("yesterday")},
        Sat() + QStringList{QStringLiteral("--at"), at, QStringLiteral("--passes")},
        Sat() + QStringList{QStringLiteral("--from"), at, QStringLiteral("--to"), QStringLiteral("2022-09-18T00:00:00Z"),
                            QStringLiteral("--step"), QStringLiteral("1")},
        Sat() + QStringList{QStringLiteral("--from"), at, QStringLiteral("--to"), at, QStringLiteral("--step"),
                            QStringLiteral("0")},
        Sat(),
        {QStringLiteral("--at"), at},
        {QStringLiteral("--sat"), QStringLiteral("ISS"), QStringLiteral("--at"), at},
        {QStringLiteral("--sat"), QStringLiteral("iss (zarya)"), QStringLiteral("--at"), at},
        {QStringLiteral("--sat"), QString(), QStringLiteral("--at"), at},
        Sat() + QStringList{QStringLiteral("--at"), at, QStringLiteral("--model"), QStringLiteral("gps")},
        {QStringLiteral("--verify"), station.file(QStringLiteral("sets.tle")), QStringLiteral("--at"), at},
        {QStringLiteral("--verify"), station.file(QStringLiteral("none.tle"))},
    };
    for (const QStringList &arguments : cases) {
        const ToolRun run = track(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("tellwick-track: ")) << run.err.toStdString();
    }
    // runTool is used so that --lat is given only once, at 91, and the message must name that
    // option.
    const ToolRun latitude = runTool({QStringLiteral("--tle"), station.file(QStringLiteral("sets.tle")),
                                  QStringLiteral("--lat"), QStringLiteral("91"), QStringLiteral("--lon"),
                                  QStringLiteral("0"), QStringLiteral("--height"), QStringLiteral("0"),
                                  QStringLiteral("--sat"), QString::fromStdString(IssName), QStringLiteral("--at"), at});
    EXPECT_EQ(latitude.exitCode, 2);
    EXPECT_TRUE(latitude.err.contains("--lat"));
}

TEST_F(TrackTool, UnreadableFiles)
{
    // Two element lines with LF ends and no name line before them.
    station.write(QStringLiteral("bare.tle"), QByteArray::fromStdString(IssLine1 + "\n" + IssLine2 + "\n"));
    const QString at = QStringLiteral("2022-09-19T08:05:09Z");
    const struct {
        QString path;
        const char *reason;
        int lines;
    } cases[] = {
        {station.file(QStringLiteral("missing.tle")), "no such file", 1},
        {station.path(), "not a file", 1},
        // The skipped lines are named, then the satellite that is not there.
        {station.file(QStringLiteral("bare.tle")), "line 1: element lines skipped", 2},
    };
    for (const auto &[path, reason, lines] : cases) {
        const ToolRun run = runTool({QStringLiteral("--tle"), path, QStringLiteral("--sat"), QString::fromStdString(IssName),
                                 QStringLiteral("--lat"), QStringLiteral("0"), QStringLiteral("--lon"),
                                 QStringLiteral("0"), QStringLiteral("--height"), QStringLiteral("0"),
                                 QStringLiteral("--at"), at});
        EXPECT_EQ(run.exitCode, 2) << reason;
        EXPECT_EQ(run.err.count('\n'), lines) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
    }
}

// The same satellites as element lines and as OMM in JSON, CSV and XML: the same output, line for
// line, with either orbit model.
TEST_F(TrackTool, SameOutputFromEveryFormat)
{
    // The directories come from build-time macros pasted as string literals.
    const QString data = QStringLiteral(TELLWICK_OMM_DATA "/");
    const QStringList at = {QStringLiteral("--at"), QStringLiteral("2025-02-01T10:00:00Z"), QStringLiteral("--at"),
                            QStringLiteral("2025-02-01T22:30:00Z")};
    // All ten pairs of model and satellite are checked against each of the three OMM files.
    for (const char *model : {"plan13", "sgp4"}) {
        for (const char *name : {"REF-LEO", "REF-POLAR", "REF-MOLNIYA", "REF-GEO", "REF-RETRO"}) {
            const auto run = [&](const QString &file) {
                return runTool(QStringList{QStringLiteral("--tle"), file, QStringLiteral("--sat"), QLatin1String(name),
                                           QStringLiteral("--model"), QLatin1String(model), QStringLiteral("--lat"),
                                           QStringLiteral("48.15"), QStringLiteral("--lon"), QStringLiteral("11.58"),
                                           QStringLiteral("--height"), QStringLiteral("520")}
                               + at);
            };
            const ToolRun lines = run(QStringLiteral(TELLWICK_REFERENCE_DIR "/reference.tle"));
            ASSERT_EQ(lines.exitCode, 0) << lines.err.toStdString();
            // Both lines must exist, or comparing with an empty reference output would pass
            // without showing anything.
            ASSERT_EQ(lines.lines().size(), 2);
            for (const char *file : {"reference.json", "reference.csv", "reference.xml"}) {
                const ToolRun omm = run(data + QLatin1String(file));
                EXPECT_EQ(omm.exitCode, 0) << file << ": " << omm.err.toStdString();
                // Whole output bytes are compared, so number formatting must match as well as
                // values.
                EXPECT_EQ(omm.out, lines.out) << name << " from " << file << " with " << model;
            }
        }
    }
}

// The verification sets propagators are checked against: the good ones are read and tracked, the
// bad ones named (each once, with its line and reason), and the 1980 sets placed in 1980.
TEST_F(TrackTool, ReadsTheVerificationSetsAndNamesTheBadOnes)
{
    const QString file = QStringLiteral(TELLWICK_VERIFICATION_TLE);
    // Every good run must print exactly these four skip lines, each with the file, its line, the
    // set's name and the reason. The whole file is therefore read and checked before one set is
    // picked.
    const QByteArray skipped = QFile::encodeName(file) + ": line 21: \"MINOTAUR R/B\" skipped: perigee 49 km below the Earth's surface\n"
        + QFile::encodeName(file) + ": line 26: \"ERROR CODE 4\" skipped: checksum of the first element line is wrong (it says 4, its digits give 2)\n"
        + QFile::encodeName(file) + ": line 29: \"ERROR CODE 2\" skipped: checksum of the first element line is wrong (it says 9, its digits give 6)\n"
        + QFile::encodeName(file) + ": line 32: \"ERROR CODE 3\" skipped: checksum of the first element line is wrong (it says 0, its digits give 3)\n";
    const struct {
        const char *name;
        const char *at;
        // The epoch is the day before 1 January of the set's year plus its day of year, with 1
        // January as day 1. With 1978-01-01 as day 0, 1980-01-01 is day 730, so the 1980 sets
        // start from 729; 2000 sets start from 8034. A two-digit year 80 thus lands in 1980.
        double epochDay; // days from 1978-01-01
    } good[] = {
        {"TEME EXAMPLE", "2000-06-27T18:50:00Z", 8034 + 179.78495062},
        {"DELTA 1 DEB", "2006-06-25T19:47:00Z", 10226 + 176.82412014},
        {"SDP4 TEST 1980", "1980-08-17T12:00:00Z", 729 + 230.29629788},
        {"SL-12 R/B", "2005-12-29T19:00:00Z", 9861 + 363.79166667},
        {"WIND", "1994-11-01T12:00:00Z", 5843 + 305.49999999},
        {"COSMOS 2405", "2006-06-16T05:00:00Z", 10226 + 167.21788666},
        {"SGP4 TEST 1980", "1980-10-02T00:00:00Z", 729 + 275.98708465},
    };
    for (const auto &g : good) {
        const ToolRun run = runTool({QStringLiteral("--tle"), file, QStringLiteral("--sat"), QLatin1String(g.name),
                                     QStringLiteral("--lat"), QStringLiteral("48.15"), QStringLiteral("--lon"),
                                     QStringLiteral("11.58"), QStringLiteral("--height"), QStringLiteral("520"),
                                     QStringLiteral("--at"), QLatin1String(g.at)});
        ASSERT_EQ(run.exitCode, 0) << g.name << ": " << run.err.toStdString();
        // Skipped sets do not change the exit status of a run that asks for a good one.
        EXPECT_EQ(run.err, skipped) << g.name;
        ASSERT_EQ(run.lines().size(), 1) << g.name;
        const QJsonObject line = run.lines().first();
        EXPECT_TRUE(line.value(QStringLiteral("Computed")).toBool()) << g.name;
        // 1e-6 days is about 0.09 s.
        EXPECT_NEAR(line.value(QStringLiteral("EpochDay")).toDouble(), g.epochDay, 1e-6) << g.name;
        // Near its epoch a set is in its own orbit: the elapsed time is under a day.
        EXPECT_LT(std::abs(line.value(QStringLiteral("ElapsedDays")).toDouble()), 1) << g.name;
    }
    // Asking for a skipped set by name ends with status 2. Its last line says why the set cannot
    // be used, after the four skip lines, which is why the check uses endsWith.
    const ToolRun bad = runTool({QStringLiteral("--tle"), file, QStringLiteral("--sat"), QStringLiteral("ERROR CODE 2"),
                                 QStringLiteral("--lat"), QStringLiteral("0"), QStringLiteral("--lon"), QStringLiteral("0"),
                                 QStringLiteral("--height"), QStringLiteral("0"), QStringLiteral("--at"),
                                 QStringLiteral("2006-06-23T00:00:00Z")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.endsWith("tellwick-track: \"ERROR CODE 2\" in " + QFile::encodeName(file)
                                 + " cannot be used: checksum of the first element line is wrong (it says 9, its digits give 6)\n"))
        << bad.err.toStdString();
}

// Element-set files are 8-bit text: a name byte outside ASCII is the character the shell passes.
TEST_F(TrackTool, FindsANameHoldingALatin1Byte)
{
    // The file holds the name as the single byte 0xE9, and --sat passes U+00E9. They match only if
    // the file is read as 8-bit Latin-1 text.
    station.write(QStringLiteral("latin.tle"), QByteArray::fromStdString("SAT\xe9\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n"));
    const ToolRun run = runTool({QStringLiteral("--tle"), station.file(QStringLiteral("latin.tle")), QStringLiteral("--sat"),
                                 QStringLiteral("SAT\u00e9"), QStringLiteral("--lat"), QStringLiteral("0"),
                                 QStringLiteral("--lon"), QStringLiteral("0"), QStringLiteral("--height"),
                                 QStringLiteral("0"), QStringLiteral("--at"), QStringLiteral("2022-09-19T08:05:09Z")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.lines().size(), 1);
}

} // namespace

