// tellwick-track run as a program: its JSON lines agree with the tracking code, and bad input
// gives one line on standard error and exit status 2.
#include "track/passsearch.h"
#include "samplesets.h"
#include "tempstation.h"
#include "track/trackingcycle.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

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

class TrackTool : public ::testing::Test {
protected:
    TrackTool()
    {
        station.write(QStringLiteral("sets.tle"),
                      QByteArray::fromStdString("AO-7\r\n" + IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n"));
    }

    ToolRun track(QStringList arguments) const
    {
        const QStringList site = {QStringLiteral("--lat"), QStringLiteral("48.15"), QStringLiteral("--lon"),
                                  QStringLiteral("11.58"), QStringLiteral("--height"), QStringLiteral("520")};
        return runTool(QStringList{QStringLiteral("--tle"), station.file(QStringLiteral("sets.tle"))} + site + arguments);
    }

    static ToolRun runTool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick-track"), arguments);
        ToolRun run;
        EXPECT_TRUE(WaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000));
        run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        run.out = tool.readAllStandardOutput();
        run.err = tool.readAllStandardError();
        return run;
    }

    static QStringList Sat() { return {QStringLiteral("--sat"), QString::fromStdString(IssName)}; }

    TempStation station;
    const StationSite munich{48.15, 11.58, 0.52};
};

TEST_F(TrackTool, OneLinePerTimeWithTheCycleValues)
{
    const ToolRun run = track(Sat() + QStringList{QStringLiteral("--at"), QStringLiteral("2022-09-19T08:05:09.900Z"),
                                              QStringLiteral("--at"), QStringLiteral("2022-09-19T18:57:28+02:00")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QJsonObject> lines = run.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(QStringLiteral("Time")).toString(), QStringLiteral("2022-09-19T08:05:09Z"));
    EXPECT_EQ(lines[1].value(QStringLiteral("Time")).toString(), QStringLiteral("2022-09-19T16:57:28Z"));

    TrackState state;
    const CycleResult r = TrackingCycle(IssElements(), munich, 0, 0, {19, 9, 2022, 16, 57, 28}, state);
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
    for (const auto &[key, value] : numbers)
        EXPECT_EQ(o.value(QLatin1String(key)).toDouble(), value) << key;
    EXPECT_EQ(o.value(QStringLiteral("Eclipsed")).toBool(), state.Eclipsed);
    EXPECT_TRUE(o.value(QStringLiteral("Computed")).toBool());
    EXPECT_GT(state.SatElevation, 0);  // the peak of a pass over the station
}

TEST_F(TrackTool, RangeWithStep)
{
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
    const std::vector<Pass> expected = FindPasses(IssElements(), munich, 0, 0, 1663545600, 1663600920);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size()));
    ASSERT_GE(lines.size(), 2);
    const QJsonObject &first = lines.first();
    EXPECT_EQ(first.value(QStringLiteral("AOS")).toString(), QStringLiteral("2022-09-19T13:40:43Z"));
    EXPECT_EQ(first.value(QStringLiteral("LOS")).toString(), QStringLiteral("2022-09-19T13:48:44Z"));
    EXPECT_EQ(first.value(QStringLiteral("MaxElevationTime")).toString(), QStringLiteral("2022-09-19T13:44:43Z"));
    EXPECT_EQ(first.value(QStringLiteral("MaxElevation")).toDouble(), expected.front().MaxElevation);
    EXPECT_EQ(first.value(QStringLiteral("AosAzimuth")).toDouble(), expected.front().AosAzimuth);
    EXPECT_EQ(first.value(QStringLiteral("LosAzimuth")).toDouble(), expected.front().LosAzimuth);
    EXPECT_FALSE(first.value(QStringLiteral("partial")).toBool(true));
    // The range ends in the middle of the last pass.
    const QJsonObject &last = lines.last();
    EXPECT_EQ(last.value(QStringLiteral("LOS")).toString(), QStringLiteral("2022-09-19T15:22:00Z"));
    EXPECT_TRUE(last.value(QStringLiteral("partial")).toBool());
}

TEST_F(TrackTool, BadInputGivesOneLineAndStatus2)
{
    const QString at = QStringLiteral("2022-09-19T08:05:09Z");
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
    };
    for (const QStringList &arguments : cases) {
        const ToolRun run = track(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("tellwick-track: ")) << run.err.toStdString();
    }
    const ToolRun latitude = runTool({QStringLiteral("--tle"), station.file(QStringLiteral("sets.tle")),
                                  QStringLiteral("--lat"), QStringLiteral("91"), QStringLiteral("--lon"),
                                  QStringLiteral("0"), QStringLiteral("--height"), QStringLiteral("0"),
                                  QStringLiteral("--sat"), QString::fromStdString(IssName), QStringLiteral("--at"), at});
    EXPECT_EQ(latitude.exitCode, 2);
    EXPECT_TRUE(latitude.err.contains("--lat"));
}

TEST_F(TrackTool, UnreadableFiles)
{
    station.write(QStringLiteral("bare.tle"), QByteArray::fromStdString(IssLine1 + "\n" + IssLine2 + "\n"));
    const QString at = QStringLiteral("2022-09-19T08:05:09Z");
    const std::pair<QString, const char *> cases[] = {
        {station.file(QStringLiteral("missing.tle")), "no such file"},
        {station.path(), "not a file"},
        {station.file(QStringLiteral("bare.tle")), "line 1"},
    };
    for (const auto &[path, reason] : cases) {
        const ToolRun run = runTool({QStringLiteral("--tle"), path, QStringLiteral("--sat"), QString::fromStdString(IssName),
                                 QStringLiteral("--lat"), QStringLiteral("0"), QStringLiteral("--lon"),
                                 QStringLiteral("0"), QStringLiteral("--height"), QStringLiteral("0"),
                                 QStringLiteral("--at"), at});
        EXPECT_EQ(run.exitCode, 2) << reason;
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
    }
}

// Element-set files are 8-bit text: a name byte outside ASCII is the character the shell passes.
TEST_F(TrackTool, FindsANameHoldingALatin1Byte)
{
    station.write(QStringLiteral("latin.tle"), QByteArray::fromStdString("SAT\xe9\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n"));
    const ToolRun run = runTool({QStringLiteral("--tle"), station.file(QStringLiteral("latin.tle")), QStringLiteral("--sat"),
                                 QStringLiteral("SAT\u00e9"), QStringLiteral("--lat"), QStringLiteral("0"),
                                 QStringLiteral("--lon"), QStringLiteral("0"), QStringLiteral("--height"),
                                 QStringLiteral("0"), QStringLiteral("--at"), QStringLiteral("2022-09-19T08:05:09Z")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.lines().size(), 1);
}

} // namespace

