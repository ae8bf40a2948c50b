/*
 * Checks the conf.ini reading: LeadingNumber takes the number at the start of a text, SplitLines
 * cuts bytes into lines, and ReadStationConfig turns a whole file's bytes into a SettingsFromFile
 * with typed fields, a map of report endpoints and a list of problems that name their line. Each
 * test hands bytes straight to these functions, with no file on disk, and compares what comes
 * back. RoundHalfEven and PlainNumber, used for the numbers, are checked on their own, including
 * values past every integer range.
 */
#include "station/stationconfig.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// An optional sign, digits and one decimal point are read until a character cannot continue the
// number: "1.2.3" stops at the second point and "35 m" at the blank. Text with no leading digit,
// such as "S48.25", "-" or "abc", gives 0.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAText)
{
    const struct {
        const char *text;
        double expected;
    } cases[] = {
        {"8100", 8100}, {"48.25S", 48.25}, {"S48.25", 0}, {"-200", -200}, {"+7", 7},
        {"1.2.3", 1.2}, {".5", 0.5}, {"5.", 5}, {"-", 0}, {"", 0}, {"abc", 0}, {"35 m", 35},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(SplitLines, EndsLinesAtCrCrLfAndLf)
{
    const QList<QByteArray> lines = SplitLines("a\r\nb\rc\nd");
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b", "c", "d"}));
    // Two breaks give two lines, "a" and the empty one between them, and nothing after the last
    // break, so a final line ending adds no empty line.
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (QList<QByteArray>{"a", ""}));
}

TEST(ReadStationConfig, AppliesEveryKey)
{
    const SettingsFromFile s = ReadStationConfig("# station\r\n"
                                                "FILE_PATH = /data/kiss\r\n"
                                                "SERVER = https://example.org/submit?x=1\r\n"
                                                "TCP_SERVER = 127.0.0.1\r\n"
                                                "TCP_PORT = 8100\r\n"
                                                "TLEFILE = /tle/amateur.txt\r\n"
                                                "MYCALL = n0call\r\n"
                                                "QTH_LAT = 52.5\r\n"
                                                "QTH_LONG=13.4\r\n"
                                                "QTH_HEIGHT = 520\r\n"
                                                "SOUNDMODEM = AUTO\r\n"
                                                "LEFT = 1200\r\n"
                                                "TOP = 900\r\n"
                                                "REPORT_URL_43666 = https://host/receiver.php?\r\n");
    EXPECT_EQ(s.FilePath, QStringLiteral("/data/kiss/"));
    EXPECT_EQ(s.ServerUrl, QStringLiteral("https://example.org/submit?x=1"));
    EXPECT_EQ(s.TcpServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.TcpPort, 8100);
    EXPECT_EQ(s.TleFilePath, QStringLiteral("/tle/amateur.txt"));
    EXPECT_EQ(s.MyCall, QStringLiteral("n0call"));
    EXPECT_EQ(s.QthLatText, QStringLiteral("52.5"));
    EXPECT_DOUBLE_EQ(s.QthLat, 52.5);
    EXPECT_DOUBLE_EQ(s.QthLong, 13.4);
    // The height is stored divided by 1000: 520 becomes 0.52.
    EXPECT_DOUBLE_EQ(s.QthHeight, 0.52);
    EXPECT_EQ(s.SoundmodemAuto, true);
    EXPECT_EQ(s.WindowLeft, 1200);
    EXPECT_EQ(s.WindowTop, 900);
    // Whatever follows REPORT_URL_ in the key becomes the map's key.
    EXPECT_EQ(s.ReportUrls.value(QStringLiteral("43666")), QStringLiteral("https://host/receiver.php?"));
}

// A team endpoint's key is the catalogue number in any spelling, kept as the selection writes it.
TEST(ReadStationConfig, ReportUrlKeysTakeEveryCatalogueNumberSpelling)
{
    // A leading letter becomes digits and a short number is padded to five: A0000 gives 100000 and
    // 7530 gives 07530, while nine digits and a word are kept unchanged.
    const SettingsFromFile s = ReadStationConfig("REPORT_URL_A0000 = https://a/\n"
                                                "REPORT_URL_7530 = https://b/\n"
                                                "REPORT_URL_123456789 = https://c/\n"
                                                "REPORT_URL_TEAM = https://d/\n");
    EXPECT_EQ(s.ReportUrls, (QMap<QString, QString>{{QStringLiteral("100000"), QStringLiteral("https://a/")},
                                                   {QStringLiteral("07530"), QStringLiteral("https://b/")},
                                                   {QStringLiteral("123456789"), QStringLiteral("https://c/")},
                                                   {QStringLiteral("TEAM"), QStringLiteral("https://d/")}}));
}

// TRACK_MODEL chooses the orbit model in any letter case; another value is named and Plan 13 kept.
TEST(ReadStationConfig, TrackModelChoosesTheOrbitModel)
{
    const struct {
        QByteArray conf;
        TrackModel model;
        QStringList problems;
    } cases[] = {
        {"", TrackModel::Plan13, {}},
        {"TRACK_MODEL = SGP4\r\n", TrackModel::Sgp4, {}},
        {"TRACK_MODEL=sgp4\n", TrackModel::Sgp4, {}},
        {"TRACK_MODEL = SGP4\nTRACK_MODEL = plan13\n", TrackModel::Plan13, {}},
        {"TRACK_MODEL = SGP4\nTRACK_MODEL = SDP4\n", TrackModel::Plan13,
         {QStringLiteral("conf.ini line 2: TRACK_MODEL \"SDP4\" is no orbit model (SGP4 or PLAN13): PLAN13 taken")}},
    };
    // The last TRACK_MODEL line decides: a known value replaces an earlier one, but an unknown one
    // does not fall back to the earlier SGP4; it sets Plan 13 and names its own line. An empty
    // file gives Plan 13 without a problem.
    for (const auto &c : cases) {
        const SettingsFromFile s = ReadStationConfig(c.conf);
        EXPECT_EQ(s.OrbitModel, c.model) << c.conf.toStdString();
        EXPECT_EQ(s.problems, c.problems) << c.conf.toStdString();
    }
}

// None of these sets TCP_PORT: a lower-case key is another key, a tab before the equals sign
// spoils the key, a # after blanks still starts a comment, and a line without an equals sign is
// skipped.
TEST(ReadStationConfig, IgnoresWhatIsNotASettingLine)
{
    const SettingsFromFile s = ReadStationConfig("tcp_port = 1\n"
                                                "TCP_PORT\t= 2\n"
                                                "  # TCP_PORT = 3\n"
                                                "#TCP_PORT = 4\n"
                                                "TCP_PORT 5\n"
                                                "\n");
    // TcpPort is an optional that stays empty, which tells an absent key from 0.
    EXPECT_FALSE(s.TcpPort.has_value());
}

// Every key conf.ini knows is read from one table; what it does not know, and a number that is not
// one, is named with its line. Known keys take effect as before.
TEST(ReadStationConfig, NamesUnknownKeysAndValuesWithoutANumber)
{
    const SettingsFromFile s = ReadStationConfig("# station\r\n"
                                                "MYCALL = N0CALL\r\n"
                                                "QTH_LATT = 52.5\r\n"
                                                "TCP_PORT = abc\r\n"
                                                "\r\n"
                                                "tcp_port = 1\n"
                                                "QTH_HEIGHT = 35 m\n"
                                                "LEFT = .5\n"
                                                "TOP = -\n"
                                                "STATUS_MINUTES =\n"
                                                "REPORT_URL_43666 = https://host/r?\n"
                                                "REPORT_URL_ = https://host/r?\n"
                                                "FOLLOW_MIN_EL = +5\n"
                                                "no equals sign here\n");
    // Problems come in line order. "35 m", ".5" and "+5" are not named because a number leads
    // them; "-" and an empty value are, and so is a REPORT_URL_ key with nothing after it. The
    // line without an equals sign is not named.
    EXPECT_EQ(s.problems, (QStringList{
                              QStringLiteral("conf.ini line 3: unknown key QTH_LATT"),
                              QStringLiteral("conf.ini line 4: TCP_PORT \"abc\" is not a number"),
                              QStringLiteral("conf.ini line 6: unknown key tcp_port"),
                              QStringLiteral("conf.ini line 9: TOP \"-\" is not a number"),
                              QStringLiteral("conf.ini line 10: STATUS_MINUTES \"\" is not a number"),
                              QStringLiteral("conf.ini line 12: unknown key REPORT_URL_"),
                          }));
    // A value that is not a number still sets the key, to 0.
    EXPECT_EQ(s.TcpPort, 0);
    // TOP "-" reads as 0, and a window edge below 1 is raised to 1.
    EXPECT_EQ(s.WindowTop, 1);
    EXPECT_DOUBLE_EQ(s.QthHeight, 0.035);
    EXPECT_EQ(s.unattended.StatusMinutes, 0);
    EXPECT_EQ(s.unattended.FollowMinElevation, 5);
    EXPECT_EQ(s.ReportUrls, (QMap<QString, QString>{{QStringLiteral("43666"), QStringLiteral("https://host/r?")}}));
}

TEST(ReadStationConfig, LastOccurrenceWinsAndValuesKeepFurtherEquals)
{
    // The second SERVER line replaces the first, and the value is cut only at the first equals
    // sign, so "k=v=w" stays whole.
    const SettingsFromFile s = ReadStationConfig("SERVER = http://a/\nSERVER=http://b/?k=v=w\n");
    EXPECT_EQ(s.ServerUrl, QStringLiteral("http://b/?k=v=w"));
}

TEST(ReadStationConfig, ConvertsValuesAsTheStationExpects)
{
    const struct {
        const char *line;
        std::function<void(const SettingsFromFile &)> check;
    } cases[] = {
        {"FILE_PATH = /data/kiss/", [](auto &s) { EXPECT_EQ(s.FilePath, QStringLiteral("/data/kiss/")); }},
        {"FILE_PATH = //nas/kiss", [](auto &s) { EXPECT_EQ(s.FilePath, QStringLiteral("/nas/kiss/")); }},
        {"QTH_LAT = 48.25S", [](auto &s) {
             EXPECT_DOUBLE_EQ(s.QthLat, -48.25);
             EXPECT_EQ(s.QthLatText, QStringLiteral("48.25S"));
         }},
        // The hemisphere letter first, or in lower case, is read as well.
        {"QTH_LAT = S48.25", [](auto &s) {
             // LeadingNumber alone gives 0 for "S48.25", as its own test shows, so the hemisphere
             // letter is taken off before the number is read.
             EXPECT_DOUBLE_EQ(s.QthLat, -48.25);
             EXPECT_TRUE(s.QthLatProblem.isEmpty());
         }},
        {"QTH_LAT = 48.25s", [](auto &s) { EXPECT_DOUBLE_EQ(s.QthLat, -48.25); }},
        {"QTH_LONG = W 71.06", [](auto &s) { EXPECT_DOUBLE_EQ(s.QthLong, -71.06); }},
        // What cannot be read is 0 for the tracking, with the reason kept for start-up to name.
        {"QTH_LAT = 91", [](auto &s) {
             // 91° is past the pole: the value becomes 0 and the reason is kept.
             EXPECT_DOUBLE_EQ(s.QthLat, 0);
             EXPECT_TRUE(s.QthLatProblem.startsWith(QStringLiteral("out of range"))) << s.QthLatProblem.toStdString();
         }},
        {"QTH_HEIGHT = 35", [](auto &s) {
             EXPECT_EQ(s.QthLatProblem, QStringLiteral("missing"));
             EXPECT_EQ(s.QthLongProblem, QStringLiteral("missing"));
         }},
        {"QTH_LAT = 48,5", [](auto &s) {
             // A comma is read as the decimal point, and the kept text has a point instead.
             EXPECT_DOUBLE_EQ(s.QthLat, 48.5);
             EXPECT_EQ(s.QthLatText, QStringLiteral("48.5"));
         }},
        {"QTH_LONG = 11.5W", [](auto &s) { EXPECT_DOUBLE_EQ(s.QthLong, -11.5); }},
        {"QTH_LONG = 11.5E", [](auto &s) { EXPECT_DOUBLE_EQ(s.QthLong, 11.5); }},
        {"SOUNDMODEM = on", [](auto &s) { EXPECT_EQ(s.SoundmodemAuto, true); }},
        {"SOUNDMODEM = yes", [](auto &s) { EXPECT_EQ(s.SoundmodemAuto, false); }},
        {"SOUNDMODEM =", [](auto &s) { EXPECT_EQ(s.SoundmodemAuto, false); }},
        {"LEFT = -200", [](auto &s) { EXPECT_EQ(s.WindowLeft, 1); }},
        {"TOP = 0", [](auto &s) { EXPECT_EQ(s.WindowTop, 1); }},
        {"TCP_PORT = 8100.5", [](auto &s) { EXPECT_EQ(s.TcpPort, 8100); }}, // halves go to the even neighbour
        {"TCP_PORT = 8101.5", [](auto &s) { EXPECT_EQ(s.TcpPort, 8102); }},
    };
    // The rows also show that a doubled leading slash in FILE_PATH is made single, SOUNDMODEM is
    // on for AUTO and for on but not for yes or an empty value, LEFT -200 and TOP 0 are raised to
    // 1, and 8100.5 rounds down to the even 8100 while 8101.5 rounds up to 8102.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        c.check(ReadStationConfig(c.line));
    }
}

// Numbers past every integer range: the window edges and the port are clamped (the KISS client
// skips a port it cannot take), and nothing is undefined on the way.
TEST(ReadStationConfig, HugeNumbersAreClamped)
{
    const QByteArray digits400 = "1" + QByteArray(400, '0');
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    const struct {
        QByteArray value;
        int edge;
        qint64 port;
    } cases[] = {
        {"9223372036854775807", 1'000'000'000, Max},
        {"9223372036854775808", 1'000'000'000, Max},
        {"-9223372036854775809", 1, Min},
        {"1e308", 1, 1},
        {"-1e308", 1, -1},
        {digits400, 1'000'000'000, Max},
        {"-" + digits400, 1, Min},
        {"0." + QByteArray(400, '0') + "1", 1, 0},
        {"nan", 1, 0},
        {"inf", 1, 0},
    };
    // The rows trace the clamping: values at or above 2^63 give the largest qint64 as port and
    // 1,000,000,000 as edge, values far below give the smallest qint64 and edge 1. "1e308" reads
    // as 1 and "-1e308" as -1, so no exponent is taken; "nan", "inf" and a tiny fraction give port
    // 0 and edge 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.left(30).toStdString());
        const SettingsFromFile s =
            ReadStationConfig("TCP_PORT = " + c.value + "\nLEFT = " + c.value + "\nTOP = " + c.value);
        EXPECT_EQ(s.WindowLeft, c.edge);
        EXPECT_EQ(s.WindowTop, c.edge);
        EXPECT_EQ(s.TcpPort, c.port);
    }
    const double inf = std::numeric_limits<double>::infinity();
    // RoundHalfEven saturates: an infinity gives the qint64 limit of its sign and NaN gives 0.
    EXPECT_EQ(RoundHalfEven(inf), Max);
    EXPECT_EQ(RoundHalfEven(-inf), Min);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    // 9223372036854774784 is 2^63 − 1024, the largest double below 2^63; it fits in qint64 and
    // comes back unchanged.
    EXPECT_EQ(RoundHalfEven(9223372036854774784.0), 9223372036854774784);
}

TEST(ReadStationConfig, EmptyFileLeavesEveryDefault)
{
    const SettingsFromFile s = ReadStationConfig("");
    // The fields are optionals, so || asks whether any of them holds a value; none does.
    EXPECT_FALSE(s.FilePath || s.ServerUrl || s.TcpServer || s.TcpPort || s.MyCall || s.WindowLeft);
}

TEST(Numbers, AreShownPlainAndRoundedHalfToEven)
{
    // PlainNumber writes no group separators or exponent, and a fraction only when there is one.
    EXPECT_EQ(PlainNumber(8100), QStringLiteral("8100"));
    EXPECT_EQ(PlainNumber(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(PlainNumber(8100.5), QStringLiteral("8100.5"));
    EXPECT_EQ(RoundHalfEven(8100.5), 8100);
    EXPECT_EQ(RoundHalfEven(8101.5), 8102);
    EXPECT_EQ(RoundHalfEven(-0.4), 0);
}

} // namespace
