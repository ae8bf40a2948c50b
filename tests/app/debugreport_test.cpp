/*
 * Checks that the debug report builds its sections in order with CR LF line ends, and how its file
 * name is made from the call sign and a UTC time.
 */
#include "app/debugreport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

TEST(DebugReport, HoldsEverySectionInOrderWithCrLfLines)
{
    // Some sources are empty, so each empty section still shows up as its separators and blank
    // lines.
    const DebugReportSources sources{QStringLiteral("B\r\nA\r\n"), QString(), "MYCALL = N0CALL\r\n", "ISS", {}, {}};
    // Every section separator is 52 dashes followed by CR LF.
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

TEST(DebugReport, NamesTheFileByCallSignAndUtcMinute)
{
    const QDateTime t(QDate(2022, 9, 19), QTime(14, 5, 59), QTimeZone::utc());
    // The seconds are dropped (14:05:59 gives 1405), and the date reads day, month, year.
    EXPECT_EQ(DebugReportName(QStringLiteral("N0CALL"), t), QStringLiteral("debug_N0CALL_19092022_1405.txt"));
    EXPECT_EQ(DebugReportName(QString(), t), QStringLiteral("debug__19092022_1405.txt"));
    // The slash in the call sign becomes an underscore in the file name.
    EXPECT_EQ(DebugReportName(QStringLiteral("N0CALL/P"), t), QStringLiteral("debug_N0CALL_P_19092022_1405.txt"));
}

} // namespace
