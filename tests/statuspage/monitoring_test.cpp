// The dashboard and alert rules shipped in packaging/monitoring: Prometheus's own checker and rule
// tests pass, and every metric they name is one /metrics exports.
#include "metricsreader.h"
#include "snapshots.h"
#include "waitfor.h"

#include "statuspage/metricstext.h"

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

const QString Monitoring = QStringLiteral(TELLWICK_SOURCE_DIR "/packaging/monitoring/");
const QString RuleTests = QStringLiteral(TELLWICK_SOURCE_DIR "/tests/monitoring/");

QByteArray Read(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Every "expr" of the dashboard's panels.
QStringList DashboardExpressions(const QJsonObject &dashboard)
{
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
    static const QRegularExpression name(QStringLiteral("\\b(?:tellwick|process)_[a-z0-9_]+"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &m : name.globalMatch(text))
        names.insert(m.captured());
    return names;
}

class PromtoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("promtool")).isEmpty())
            GTEST_SKIP() << "no promtool (scripts/install-deps.sh installs the prometheus package)";
    }

    // promtool's exit code and output.
    std::pair<int, QString> promtool(const QStringList &arguments, const QString &dir)
    {
        QProcess process;
        process.setWorkingDirectory(dir);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("promtool"), arguments);
        EXPECT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }
};

TEST_F(PromtoolTest, AlertRulesAreValidAndFireOnlyOnTheirFaults)
{
    const auto [checked, checkOutput] = promtool({QStringLiteral("check"), QStringLiteral("rules"),
                                                  QStringLiteral("tellwick-alerts.yml")}, Monitoring);
    EXPECT_EQ(checked, 0) << checkOutput.toStdString();
    const auto [tested, testOutput] = promtool({QStringLiteral("test"), QStringLiteral("rules"),
                                                QStringLiteral("tellwick-alerts.test.yml")}, RuleTests);
    EXPECT_EQ(tested, 0) << testOutput.toStdString();
}

TEST(Monitoring, DashboardAndRulesNameOnlyExportedMetrics)
{
    const MetricsDocument exported = ReadMetrics(MetricsText(SnapshotWithText(QStringLiteral("N0CALL"))));
    ASSERT_TRUE(exported.error.isEmpty()) << exported.error.toStdString();
    const QSet<QString> known(exported.families.keyBegin(), exported.families.keyEnd());

    const QJsonDocument dashboard = QJsonDocument::fromJson(Read(Monitoring + QStringLiteral("tellwick-dashboard.json")));
    ASSERT_TRUE(dashboard.isObject());
    const QStringList expressions = DashboardExpressions(dashboard.object());
    ASSERT_GE(expressions.size(), 10);
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("tellwick-dashboard.json"), expressions.join(u'\n')},
        {QStringLiteral("tellwick-alerts.yml"), QString::fromUtf8(Read(Monitoring + QStringLiteral("tellwick-alerts.yml")))},
        {QStringLiteral("tellwick-alerts.test.yml"), QString::fromUtf8(Read(RuleTests + QStringLiteral("tellwick-alerts.test.yml")))},
    };
    for (const auto &[file, text] : texts) {
        const QSet<QString> named = MetricNames(text);
        EXPECT_FALSE(named.isEmpty()) << file.toStdString();
        for (const QString &name : named)
            EXPECT_TRUE(known.contains(name)) << file.toStdString() << " names " << name.toStdString();
    }
}

} // namespace
