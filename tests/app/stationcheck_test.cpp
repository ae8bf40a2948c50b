// tellwick --check's parts against a station with each part broken in turn: the right part named,
// at the right level, with the right exit status; a whole station is ready.
#include "app/stationcheck.h"

#include "httptestserver.h"
#include "sampleelements.h"
#include "tempstation.h"
#include "timeutil/clock.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTcpServer>
#include <QTimeZone>

#include <optional>

namespace {

const QByteArray Elements = FuncubeElementSet;

// One broken station: its conf lines are added after the whole station's, and the check must then
// show exactly one line that is not Ok, naming part at level, with exitStatus as the overall
// status.
struct Broken {
    const char *name;
    QByteArray conf;      // lines after the whole station's, the last one winning
    const char *part;     // the part that must say so
    // In every case below a Warning goes with exit status 1 and a Problem with 2, while a station
    // with nothing wrong gives 0.
    CheckLevel level;
    int exitStatus;
};

class StationCheckTest : public ::testing::TestWithParam<Broken> {
protected:
    void SetUp() override
    {
        // Both servers take a free localhost port. kiss is the KISS port the whole station names,
        // while taken only holds its port so that $TAKEN points at a port already in use.
        ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
        dir.write(QStringLiteral("tle.txt"), Elements);
    }

    QByteArray wholeStation() const
    {
        // Built at run time because the ports exist only after SetUp. Lines end in CR LF, and
        // SERVER points at the test HTTP server's /submit.
        return "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss.serverPort())
            + "\r\nMYCALL = DL1ABC\r\nQTH_LAT = 52.52\r\nQTH_LONG = 13.40\r\nTLEFILE = tle.txt\r\nSERVER = "
            + http.url(QStringLiteral("/submit")).toUtf8() + "\r\n";
    }

    QList<CheckLine> check()
    {
        // The check reports once through finished, and WaitFor runs events until the lambda has
        // stored the list. If it never arrives, the EXPECT fails and an empty list is returned, so
        // the callers' checks fail instead of throwing.
        StationCheck check(dir.path(), clock, {}, 2000);
        std::optional<QList<CheckLine>> lines;
        QObject::connect(&check, &StationCheck::finished, [&lines](const QList<CheckLine> &l) { lines = l; });
        check.run();
        EXPECT_TRUE(WaitFor([&] { return lines.has_value(); }));
        return lines.value_or(QList<CheckLine>{});
    }

    static QString Report(const QList<CheckLine> &lines)
    {
        // Text for failure messages: each line's text, then the verdict.
        QStringList text;
        for (const CheckLine &l : lines)
            text << CheckLineText(l);
        return text.join('\n') + '\n' + VerdictText(lines);
    }

    TempStation dir;
    // A fixed moment, so every run checks the station at the same time.
    ManualClock clock{QDateTime(QDate(2022, 9, 20), QTime(12, 0), QTimeZone::utc())};
    QTcpServer kiss;
    QTcpServer taken; // a port in use
    HttpTestServer http;
};

TEST_F(StationCheckTest, AWholeStationIsReady)
{
    dir.write(QStringLiteral("conf.ini"), wholeStation());
    const QList<CheckLine> lines = check();
    EXPECT_EQ(ExitStatusOf(lines), 0) << Report(lines).toStdString();
    EXPECT_EQ(lines.size(), 10);
    EXPECT_EQ(VerdictText(lines), QStringLiteral("verdict: ready"));
}

TEST_P(StationCheckTest, NamesTheBrokenPart)
{
    const Broken &broken = GetParam();
    // The added line repeats a key and the last one wins, so only that part breaks. The
    // placeholders become the taken port or a port nothing listens on.
    QByteArray conf = wholeStation() + broken.conf;
    conf.replace("$TAKEN", QByteArray::number(taken.serverPort()));
    conf.replace("$CLOSED", QByteArray::number(HttpTestServer::ClosedPort()));
    dir.write(QStringLiteral("conf.ini"), conf);
    const QList<CheckLine> lines = check();
    const QString report = Report(lines);
    EXPECT_EQ(ExitStatusOf(lines), broken.exitStatus) << report.toStdString();
    // Every line that is not Ok must name the broken part at its level with some text, and notOk
    // must end at 1, so no other part shows the break.
    int notOk = 0;
    for (const CheckLine &line : lines) {
        if (line.level == CheckLevel::Ok)
            continue;
        ++notOk;
        EXPECT_EQ(line.part, QLatin1String(broken.part)) << report.toStdString();
        EXPECT_EQ(line.level, broken.level) << report.toStdString();
        EXPECT_FALSE(line.text.isEmpty());
    }
    EXPECT_EQ(notOk, 1) << report.toStdString();
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    EachPart, StationCheckTest,
    ::testing::Values(
        Broken{"UnknownKey", "QTH_LATT = 52\r\n", "conf.ini", CheckLevel::Warning, 1},
        Broken{"PlaceholderCall", "MYCALL = N0CALL\r\n", "call sign and position", CheckLevel::Warning, 1},
        Broken{"UnreadablePosition", "QTH_LAT = north\r\n", "call sign and position", CheckLevel::Problem, 2},
        Broken{"NoElementSets", "TLEFILE = missing.tle\r\n", "element sets", CheckLevel::Problem, 2},
        Broken{"NoCatalogue", "SOUNDMODEM = AUTO\r\n", "sat_app.ini", CheckLevel::Problem, 2},
        Broken{"KissPortClosed", "TCP_PORT = $CLOSED\r\n", "soundmodem KISS port", CheckLevel::Problem, 2},
        Broken{"NoServer", "SERVER =\r\n", "telemetry server", CheckLevel::Warning, 1},
        Broken{"ServerUnreachable", "SERVER = http://127.0.0.1:$CLOSED/submit\r\n", "telemetry server", CheckLevel::Problem, 2},
        Broken{"RotatorSilent", "ROTATOR = 127.0.0.1:$CLOSED\r\n", "rotator", CheckLevel::Problem, 2},
        Broken{"RadioSilent", "RIG = 127.0.0.1:$CLOSED\r\n", "radio", CheckLevel::Problem, 2},
        Broken{"StatusPortTaken", "STATUS_HTTP = 127.0.0.1:$TAKEN\r\n", "status page", CheckLevel::Problem, 2}),
    [](const ::testing::TestParamInfo<Broken> &info) { return std::string(info.param.name); });

} // namespace
