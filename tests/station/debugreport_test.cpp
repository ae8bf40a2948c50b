#include "station/debugreport.h"
#include "stationfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

namespace {

TEST(DebugReport, HoldsEverySectionInOrderWithCrLfLines)
{
    const DebugReportSources sources{QStringLiteral("B\r\nA\r\n"), QString(), "MYCALL = N0CALL\r\n", "ISS", {}, {}};
    const QByteArray sep = QByteArray(52, '-') + "\r\n";
    const QByteArray expected = "Debugfile Tellwick plus / Orvendale (Quillon)\r\n"
                                "Version: 1.4.2\r\n"
        + sep + "B\r\nA\r\n\r\n" + sep
        + sep + "\r\n" + sep
        + "MYCALL = N0CALL\r\n\r\n" + sep + "\r\n"
        + "ISS\r\n" + sep + "\r\n"
        + "\r\n" + sep + "\r\n"
        + "\r\nthanks 73, Brannock \r\nQuillon\r\n";
    EXPECT_EQ(BuildDebugReport(sources), expected);
}

// A station tracking with SGP4 says so under the version; the default model adds no line.
TEST(DebugReport, NamesAnOrbitModelOtherThanTheDefault)
{
    DebugReportSources sources{QString(), QString(), {}, {}, {}, {}};
    sources.orbitModel = QStringLiteral("SGP4");
    EXPECT_TRUE(BuildDebugReport(sources).startsWith("Debugfile Tellwick plus / Orvendale (Quillon)\r\n"
                                                     "Version: 1.4.2\r\nOrbit model: SGP4\r\n---"));
}

TEST(DebugReport, LeavesOutTheStatusPagesToken)
{
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"MYCALL = N0CALL\r\nSTATUS_TOKEN = s3cret\r\nSTATUS_HTTP = 0.0.0.0:8073\r\n",
         "MYCALL = N0CALL\r\nSTATUS_TOKEN = (not copied)\r\nSTATUS_HTTP = 0.0.0.0:8073\r\n"},
        {"STATUS_TOKEN=s3cret\rX = 1\n\nSTATUS_TOKEN = again", "STATUS_TOKEN = (not copied)\rX = 1\n\nSTATUS_TOKEN = (not copied)"},
        {"# STATUS_TOKEN = s3cret\r\nSTATUS_TOKENS = 1\r\n", "# STATUS_TOKEN = s3cret\r\nSTATUS_TOKENS = 1\r\n"},
    };
    for (const auto &[conf, shown] : cases) {
        const QByteArray report = BuildDebugReport({QString(), QString(), conf, {}, {}, {}});
        EXPECT_TRUE(report.contains(shown)) << report.toStdString();
        EXPECT_EQ(report.contains("= s3cret"), conf.startsWith('#')) << conf.toStdString();
    }
}

TEST(DebugReport, NamesTheFileByCallSignAndUtcMinute)
{
    const QDateTime t(QDate(2022, 9, 19), QTime(14, 5, 59), QTimeZone::utc());
    EXPECT_EQ(DebugReportName(QStringLiteral("N0CALL"), t), QStringLiteral("debug_N0CALL_19092022_1405.txt"));
    EXPECT_EQ(DebugReportName(QString(), t), QStringLiteral("debug__19092022_1405.txt"));
    EXPECT_EQ(DebugReportName(QStringLiteral("N0CALL/P"), t), QStringLiteral("debug_N0CALL_P_19092022_1405.txt"));
}

} // namespace

namespace {

using DebugReportFile = StationFixture;

// Both reports of one minute have one name: the second replaces the first and holds what came since.
TEST_F(DebugReportFile, TheSecondReportOfAMinuteReplacesTheFirst)
{
    writeConf();
    start();
    const QString first = station->writeDebugReport().path;
    ASSERT_EQ(first, dir.file(QStringLiteral("debug_N0CALL_19092022_1234.txt")));
    clock.set(QDateTime(QDate(2022, 9, 19), QTime(12, 34, 59, 999), QTimeZone::utc()));
    EXPECT_FALSE(dir.read(QStringLiteral("debug_N0CALL_19092022_1234.txt")).contains("analyzing"));
    station->checkCatalogue(); // leaves lines in the event log
    const QString second = station->writeDebugReport().path;
    EXPECT_EQ(second, first);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("debug_*")}).size(), 1);
    EXPECT_TRUE(dir.read(QStringLiteral("debug_N0CALL_19092022_1234.txt")).contains("analyzing"));
}

} // namespace
