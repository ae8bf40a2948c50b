// The dashboard and alert rules shipped in packaging/monitoring: Prometheus's own checker and rule
// tests pass, and every metric they name is one /metrics exports; /metrics of a station with a
// rotator and a radio passes Prometheus's checker and carries their figures.
#include "metricsreader.h"
#include "stationwithpage.h"
#include "samplesets.h"
#include "snapshots.h"
#include "stationfixture.h"
#include "waitfor.h"

#include "hamlibdaemon.h"
#include "passes/unattended.h"
#include "station/stationview.h"
#include "statuspage/metricstext.h"
#include "statuspage/statuspage.h"
#include "track/passsearch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

// Both paths come from the TELLWICK_SOURCE_DIR macro at compile time and end in a slash, so a bare
// file name can be appended. The rule tests live in their own directory, apart from the shipped
// rules.
const QString Monitoring = QStringLiteral(TELLWICK_SOURCE_DIR "/packaging/monitoring/");
const QString RuleTests = QStringLiteral(TELLWICK_SOURCE_DIR "/tests/monitoring/");

// If the file cannot be opened, a failed expectation is recorded but the test goes on with an
// empty array. The later checks (JSON object, metric names) then fail with their own messages
// instead of crashing.
QByteArray Read(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Every "expr" of the dashboard's panels.
QStringList DashboardExpressions(const QJsonObject &dashboard)
{
    // Collects the "expr" of each target of each top-level panel, then the "query" of each
    // templating variable. Missing keys give empty arrays, so a panel without targets adds
    // nothing; a target without "expr" adds an empty string, which names no metric.
    QStringList expressions;
    for (const QJsonValue &panel : dashboard[QStringLiteral("panels")].toArray())
        for (const QJsonValue &target : panel[QStringLiteral("targets")].toArray())
            expressions.append(target[QStringLiteral("expr")].toString());
    const QJsonArray variables = dashboard[QStringLiteral("templating")][QStringLiteral("list")].toArray();
    for (const QJsonValue &variable : variables)
        expressions.append(variable[QStringLiteral("query")].toString());
    return expressions;
}

// The metric names in a text: ours and the process family share these prefixes, and nothing
// else there (functions, labels, words) does.
QSet<QString> MetricNames(const QString &text)
{
    // The \b keeps a match from starting inside a longer word. The character class stops at
    // brackets, braces and spaces, so "rate(tellwick_frames_received_total[5m])" gives just the
    // metric name. The static regex is compiled once for all calls.
    static const QRegularExpression name(QStringLiteral("\\b(?:tellwick|process)_[a-z0-9_]+"));
    // A set, so a metric named many times in one file is checked once.
    QSet<QString> names;
    for (const QRegularExpressionMatch &m : name.globalMatch(text))
        names.insert(m.captured());
    return names;
}

bool HavePromtool()
{
    // Only a PATH lookup: tests that need promtool skip rather than fail when it is absent.
    return !QStandardPaths::findExecutable(QStringLiteral("promtool")).isEmpty();
}

// promtool's exit code and output; `input` goes to its standard input.
std::pair<int, QString> Promtool(const QStringList &arguments, const QString &dir, const QByteArray &input = {})
{
    // Merging the channels puts promtool's error messages in the returned text next to its normal
    // output.
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("promtool"), arguments);
    process.write(input);
    // Closing standard input gives promtool end of file; a command that reads the metrics from
    // stdin would otherwise keep waiting until the 60 s limit.
    process.closeWriteChannel();
    EXPECT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    // A crashed or killed promtool gives -1 rather than an exit code, so a check for 0 fails for
    // it too.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// Every test of this fixture is skipped when promtool is not on PATH, before any of its body runs.
class PromtoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePromtool())
            GTEST_SKIP() << "no promtool (scripts/install-deps.sh installs the prometheus package)";
    }

    // Forwards with no standard input; the rule commands take their files as arguments.
    std::pair<int, QString> promtool(const QStringList &arguments, const QString &dir) { return Promtool(arguments, dir); }
};

TEST_F(PromtoolTest, AlertRulesAreValidAndFireOnlyOnTheirFaults)
{
    // Each command runs in the directory that holds its file, so the bare file name is found
    // there.
    const auto [checked, checkOutput] = promtool({QStringLiteral("check"), QStringLiteral("rules"),
                                                  QStringLiteral("tellwick-alerts.yml")}, Monitoring);
    EXPECT_EQ(checked, 0) << checkOutput.toStdString();
    const auto [tested, testOutput] = promtool({QStringLiteral("test"), QStringLiteral("rules"),
                                                QStringLiteral("tellwick-alerts.test.yml")}, RuleTests);
    EXPECT_EQ(tested, 0) << testOutput.toStdString();
}

TEST(Monitoring, DashboardAndRulesNameOnlyExportedMetrics)
{
    // The known names come from a snapshot filled by SnapshotWithText, rendered by MetricsText and
    // parsed by the strict reader. A parse error stops the test, because the set of families would
    // then be partial.
    const MetricsDocument exported = ReadMetrics(MetricsText(SnapshotWithText(QStringLiteral("N0CALL"))));
    ASSERT_TRUE(exported.error.isEmpty()) << exported.error.toStdString();
    // Family names come from HELP/TYPE lines, so a family declared with no samples still counts as
    // exported.
    const QSet<QString> known(exported.families.keyBegin(), exported.families.keyEnd());

    const QJsonDocument dashboard = QJsonDocument::fromJson(Read(Monitoring + QStringLiteral("tellwick-dashboard.json")));
    ASSERT_TRUE(dashboard.isObject());
    const QStringList expressions = DashboardExpressions(dashboard.object());
    // At least ten expressions: panels kept where DashboardExpressions does not look would
    // otherwise leave almost nothing to check, and the test would pass.
    ASSERT_GE(expressions.size(), 10);
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("tellwick-dashboard.json"), expressions.join(u'\n')},
        {QStringLiteral("tellwick-alerts.yml"), QString::fromUtf8(Read(Monitoring + QStringLiteral("tellwick-alerts.yml")))},
        {QStringLiteral("tellwick-alerts.test.yml"), QString::fromUtf8(Read(RuleTests + QStringLiteral("tellwick-alerts.test.yml")))},
    };
    // Each file must name at least one metric, and each name it uses must be an exported family; a
    // failure reports the file and the name.
    for (const auto &[file, text] : texts) {
        const QSet<QString> named = MetricNames(text);
        EXPECT_FALSE(named.isEmpty()) << file.toStdString();
        for (const QString &name : named)
            EXPECT_TRUE(known.contains(name)) << file.toStdString() << " names " << name.toStdString();
    }
}

// A station with Debian's dummy rotator and radio two minutes into a high pass of the ISS, its
// downlink in radio.ini: /metrics carries the figures of both and of the backlog on disk.
class MonitoredStationTest : public StationWithPage {
protected:
    // Skips before the base SetUp, so no station is built when the hamlib daemons or promtool are
    // missing.
    void SetUp() override
    {
        if (!HamlibDaemon::Installed() || !HavePromtool())
            GTEST_SKIP() << "needs rotctld/rigctld (libhamlib-utils) and promtool (prometheus)";
        StationWithPage::SetUp();
    }

    QByteArray metrics() const { return get("/metrics"); }
};

TEST_F(MonitoredStationTest, MetricsCarryTheRotatorTheRadioAndTheBacklog)
{
    // Both daemons must be listening before their ports go into conf.ini, or the station's first
    // connection would find nothing there.
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator), rigctld(HamlibDaemon::Kind::Rig);
    rotctld.start();
    rigctld.start();
    ASSERT_TRUE(WaitFor([&] { return rotctld.isListening() && rigctld.isListening(); }));
    const StationSite site{52.52, 13.40, 0};  // the fixture's conf.ini
    // Keeps the earliest pass within two days that rises above 30 degrees; `high` is set once, so
    // later passes are ignored.
    std::optional<Pass> high;
    const UtcSeconds from = clock.now().toSecsSinceEpoch();
    for (const Pass &p : FindPasses(IssElements(), site, from, from + 2 * 86400))
        if (!high && p.MaxElevation > 30)
            high = p;
    ASSERT_TRUE(high);
    // Two minutes after AOS the satellite is still approaching, so the downlink shift is positive.
    // Example: a range rate of −6 km/s gives 437.8e6 × 6 / 299792 ≈ 8.76 kHz up, inside the 3–11
    // kHz window checked below.
    clock.set(QDateTime::fromSecsSinceEpoch(high->Aos + 120, QTimeZone::utc()));  // coming closer: the shift is up

    constexpr qint64 Downlink = 437'800'000;
    dir.write(QStringLiteral("tle.txt"), QByteArray::fromStdString(IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n"));
    // One line for the ISS carrying the downlink frequency in hertz, ending in CRLF like the TLE
    // file.
    dir.write(QStringLiteral("radio.ini"), QByteArray::fromStdString(IssName) + ";" + QByteArray::number(Downlink) + ";FM;15000;;\r\n");
    // conf.ini names the TLE file and both daemons on loopback with the ports they actually got.
    writeConf("TLEFILE = tle.txt\r\nROTATOR = 127.0.0.1:" + QByteArray::number(rotctld.port()) + "\r\nRIG = 127.0.0.1:"
              + QByteArray::number(rigctld.port()) + "\r\n");
    StationOptions options;
    options.satellite = QString::fromStdString(IssName);
    startWithPage(options);

    const QMap<QString, QString> downlink{{QStringLiteral("link"), QStringLiteral("downlink")}};
    QByteArray text;
    MetricsDocument m;
    // The dial is read back once it was set; the rotator's position once it was sent somewhere.
    ASSERT_TRUE(WaitFor([&] {
        text = metrics();
        m = ReadMetrics(text);
        return m.error.isEmpty() && m.value(QStringLiteral("tellwick_radio_dial_frequency_hertz"), downlink) > Downlink
               && m.value(QStringLiteral("tellwick_rotator_pointing_error_degrees"));
    })) << text.toStdString();
    // The same bytes the strict reader accepted go to promtool's own checker on standard input, so
    // both judge identical text.
    const auto [checked, output] = Promtool({QStringLiteral("check"), QStringLiteral("metrics")}, dir.path(), text);
    EXPECT_EQ(checked, 0) << output.toStdString() << text.toStdString();

    EXPECT_EQ(m.value(QStringLiteral("tellwick_rotator_connected")), 1);
    EXPECT_EQ(m.value(QStringLiteral("tellwick_radio_connected"), downlink), 1);
    EXPECT_EQ(m.value(QStringLiteral("tellwick_rotator_errors_total")), 0);
    EXPECT_EQ(m.value(QStringLiteral("tellwick_radio_errors_total"), downlink), 0);
    // Without RIG_TX in conf.ini there is only the downlink radio, so the family holds exactly one
    // sample.
    EXPECT_TRUE(m.families[QStringLiteral("tellwick_radio_connected")].samples.size() == 1) << "no uplink without RIG_TX";
    // The dial stands at the downlink shifted for the moment (the clock stands still), within a
    // step; the shift of a satellite coming closer at some km/s is several kHz up at 437.8 MHz.
    const double doppler = m.value(QStringLiteral("tellwick_radio_doppler_shift_hertz"), downlink).value_or(0);
    EXPECT_GT(doppler, 3000);
    EXPECT_LT(doppler, 11000);
    // The clock does not move, so the dial and the reported shift belong to the same moment and
    // must agree within 100 Hz.
    EXPECT_NEAR(*m.value(QStringLiteral("tellwick_radio_dial_frequency_hertz"), downlink), Downlink + doppler, 100);
    // What the rotator reads back, and how far that is from where it was sent.
    const std::optional<RotatorFigures> rotator = station->view().rotatorFigures();
    // Without an antenna reading from the station, the rotator figures checked next would have
    // nothing to come from.
    ASSERT_TRUE(rotator && rotator->antenna);
    // A pointing error is the angle between two directions, so it lies in 0..180 degrees.
    EXPECT_GE(*m.value(QStringLiteral("tellwick_rotator_pointing_error_degrees")), 0);
    EXPECT_LE(*m.value(QStringLiteral("tellwick_rotator_pointing_error_degrees")), 180);
    EXPECT_TRUE(m.value(QStringLiteral("tellwick_rotator_azimuth_degrees")));
    EXPECT_TRUE(m.value(QStringLiteral("tellwick_rotator_elevation_degrees")));

    // The queue is kept on disk by default: empty, within its room.
    const std::optional<BacklogOnDisk> backlog = station->view().backlogOnDisk();
    ASSERT_TRUE(backlog);
    EXPECT_EQ(m.value(QStringLiteral("tellwick_upload_backlog_disk_requests")), 0);
    // The limit on /metrics must equal the cap the station itself reports. The next check rules
    // out that both are merely 0.
    EXPECT_EQ(m.value(QStringLiteral("tellwick_upload_backlog_disk_limit_bytes")), backlog->capBytes);
    EXPECT_GT(backlog->capBytes, 0);
    EXPECT_EQ(m.value(QStringLiteral("tellwick_uploads_dropped_total")), 0);
}

// The figures as a snapshot holds them, each under its name and label; none where nothing is
// switched on or known.
TEST(Monitoring, MetricsNameTheEquipmentAndBacklogFigures)
{
    // Every figure is distinct, so a value exported under the wrong name or label shows up as a
    // mismatch.
    StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
    s.dropped = 7;
    s.backlog = BacklogOnDisk{40, 123456, 500000000};
    // Per the rows below, the first AzEl is what appears as azimuth and elevation, then come the
    // pointing error and the error count; the second AzEl has no row here.
    s.rotator = RotatorFigures{true, AzEl{181.5, 12.25}, AzEl{183, 14}, 3.5, 2};
    // The rows expect the first radio under link="downlink" and the second under link="uplink".
    // The uplink has no dial reading, so its dial sample must be absent: the nullopt row.
    s.radios = {RadioFigures{false, true, 437808000, 8000.5, 0}, RadioFigures{true, false, std::nullopt, -2500, 4}};
    const MetricsDocument m = ReadMetrics(MetricsText(s));
    ASSERT_TRUE(m.error.isEmpty()) << m.error.toStdString();
    const QMap<QString, QString> down{{QStringLiteral("link"), QStringLiteral("downlink")}};
    const QMap<QString, QString> up{{QStringLiteral("link"), QStringLiteral("uplink")}};
    struct Row {
        const char *name;
        QMap<QString, QString> labels;
        std::optional<double> value;
    };
    const QList<Row> rows = {
        {"tellwick_uploads_dropped_total", {}, 7},
        {"tellwick_upload_backlog_disk_requests", {}, 40},
        {"tellwick_upload_backlog_disk_bytes", {}, 123456},
        {"tellwick_upload_backlog_disk_limit_bytes", {}, 500000000},
        {"tellwick_rotator_connected", {}, 1},
        {"tellwick_rotator_azimuth_degrees", {}, 181.5},
        {"tellwick_rotator_elevation_degrees", {}, 12.25},
        {"tellwick_rotator_pointing_error_degrees", {}, 3.5},
        {"tellwick_rotator_errors_total", {}, 2},
        {"tellwick_radio_connected", down, 1},
        {"tellwick_radio_connected", up, 0},
        {"tellwick_radio_dial_frequency_hertz", down, 437808000},
        {"tellwick_radio_dial_frequency_hertz", up, std::nullopt},
        {"tellwick_radio_doppler_shift_hertz", down, 8000.5},
        {"tellwick_radio_doppler_shift_hertz", up, -2500},
        {"tellwick_radio_errors_total", up, 4},
    };
    // value() matches a sample whose labels include the given ones, so unlabelled families are
    // looked up with an empty map. Two optionals compare equal only if both are empty or both hold
    // equal numbers.
    for (const auto &[name, labels, value] : rows)
        EXPECT_EQ(m.value(QLatin1String(name), labels), value) << name << " " << labels.value(QStringLiteral("link")).toStdString();

    // Second pass: no backlog, a disconnected rotator with no positions, and no radios.
    // rotator_connected still reads 0.
    s.backlog.reset();
    s.rotator = RotatorFigures{false, std::nullopt, std::nullopt, std::nullopt, 0};
    s.radios.clear();
    const MetricsDocument none = ReadMetrics(MetricsText(s));
    ASSERT_TRUE(none.error.isEmpty()) << none.error.toStdString();
    EXPECT_EQ(none.value(QStringLiteral("tellwick_rotator_connected")), 0);
    // These families must still be declared by HELP and TYPE but hold no samples, so dashboards
    // and rules can name them while nothing is known.
    for (const char *name : {"tellwick_upload_backlog_disk_bytes", "tellwick_rotator_azimuth_degrees",
                             "tellwick_rotator_pointing_error_degrees", "tellwick_radio_connected",
                             "tellwick_radio_doppler_shift_hertz"}) {
        EXPECT_TRUE(none.families.contains(QLatin1String(name))) << name;
        EXPECT_TRUE(none.families[QLatin1String(name)].samples.isEmpty()) << name;
    }
}

} // namespace
