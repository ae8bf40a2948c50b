// The reply reader takes what the daemons write, however the bytes are cut, and nothing else.
#include "hamlib/daemonreply.h"

#include <gtest/gtest.h>

namespace {

using Status = ReplyReader::Status;

// One reply as a daemon may send it, with the command whose answer is expected and the status the
// reader must reach.
struct Row {
    const char *name;
    QByteArray expected;  // the command's answer name, empty for any
    QByteArray bytes;
    // Complete for a whole answer ending in its RPRT line, Incomplete while more bytes may still
    // make one, Unreadable for anything that never can.
    Status status;
};

// Answers as rotctld and rigctld 4.5.4 write them, and what must not pass for one.
const Row Rows[] = {
    {"position", "get_pos", "get_pos:\nAzimuth: 51.70\nElevation: 45.00\nRPRT 0\n", Status::Complete},
    {"set with echo", "set_pos", "set_pos: 180.00 45.00\nRPRT 0\n", Status::Complete},
    {"error", "set_pos", "set_pos: 500 0\nRPRT -1\n", Status::Complete},
    {"CR LF", "get_freq", "get_freq:\r\nFrequency: 145800000\r\nRPRT 0\r\n", Status::Complete},
    {"no name line", "set_freq", "RPRT -11\n", Status::Complete},
    {"state listing", "dump_state",
     "dump_state:\nrotctld Protocol Ver: 1\nRotor Model: 1\nMinimum Azimuth: -180.000000\n"
     "Maximum Azimuth: 450.000000\nMinimum Elevation: 0.000000\nMaximum Elevation: 90.000000\n"
     "South Zero: 0\nrot_type=AzEl\ndone\nRPRT 0\n",
     Status::Complete},
    {"half a line", "get_pos", "get_pos:\nAzim", Status::Incomplete},
    {"no RPRT yet", "get_pos", "get_pos:\nAzimuth: 1.00\nElevation: 2.00\n", Status::Incomplete},
    {"another command's answer", "get_pos", "get_freq:\nFrequency: 1\nRPRT 0\n", Status::Unreadable},
    {"late tail of an answer", "set_pos", "Elevation: 45.00\nRPRT 0\n", Status::Unreadable},
    {"bytes after RPRT", "set_pos", "set_pos: 1 2\nRPRT 0\nRPRT 0\n", Status::Unreadable},
    {"control byte", "get_pos", QByteArray("get_pos:\nAz\x01imuth: 1\n", 19), Status::Unreadable},
    {"NUL", "get_pos", QByteArray("get_pos:\0\n", 10), Status::Unreadable},
    {"8-bit byte", "get_pos", "get_pos:\n\xff\xfe\nRPRT 0\n", Status::Unreadable},
    {"no colon", "get_pos", "get_pos:\nhello world\nRPRT 0\n", Status::Unreadable},
    {"a blank in a bare word", "get_pos", "get_pos:\nhello world=1\nRPRT 0\n", Status::Unreadable},
    {"RPRT without number", "set_pos", "set_pos: 1 2\nRPRT x\n", Status::Unreadable},
    {"RPRT with a huge number", "set_pos", "set_pos: 1 2\nRPRT 12345678901\n", Status::Unreadable},
    {"endless line", "get_pos", "get_pos:\n" + QByteArray(ReplyReader::MaxLineBytes + 1, 'a'), Status::Unreadable},
    {"endless answer", "get_pos", "get_pos:\n" + QByteArray("A: 1\n").repeated(ReplyReader::MaxLines), Status::Unreadable},
};

TEST(ReplyReader, TakesWhatTheDaemonsWriteAndNothingElse)
{
    // Every row is fed twice, whole and then one byte at a time, so no outcome may depend on where
    // the connection cuts the bytes.
    for (const Row &row : Rows) {
        ReplyReader whole(row.expected);
        EXPECT_EQ(whole.append(row.bytes), row.status) << row.name;
        // Byte by byte, as a slow connection may hand them over: the same outcome.
        ReplyReader piecewise(row.expected);
        for (char c : row.bytes)
            piecewise.append(QByteArray(1, c));
        // status() holds the outcome after the last byte, which must equal what the single whole
        // append returned.
        EXPECT_EQ(piecewise.status(), row.status) << row.name;
        // Even for incomplete or unreadable input, both readers must have kept the same values.
        EXPECT_EQ(piecewise.reply().values, whole.reply().values) << row.name;
        if (row.status == Status::Unreadable) {
            // Unreadable input must come with a problem text; the other statuses are not checked
            // for one.
            EXPECT_FALSE(whole.problem().isEmpty()) << row.name;
        }
    }
}

TEST(ReplyReader, ValuesAndCode)
{
    // Values come from the "Name: value" lines and the code from the RPRT line.
    ReplyReader reader("get_pos");
    ASSERT_EQ(reader.append("get_pos:\nAzimuth: 51.70\nElevation: -0.50\nRPRT 0\n"), Status::Complete);
    EXPECT_EQ(reader.reply().command, "get_pos");
    EXPECT_EQ(reader.reply().code, 0);
    EXPECT_EQ(reader.reply().number("Azimuth"), 51.70);
    EXPECT_EQ(reader.reply().number("Elevation"), -0.5);
    // A name that no line carried gives no number, not zero.
    EXPECT_FALSE(reader.reply().number("Frequency"));

    ReplyReader error("set_freq");
    // The echoed "1e12" after the command name is not taken as a value, and the negative RPRT code
    // is kept as it stands.
    ASSERT_EQ(error.append("set_freq: 1e12\nRPRT -9\n"), Status::Complete);
    EXPECT_EQ(error.reply().code, -9);
}

// A value is a number only as the daemon writes it in the C locale.
TEST(ReplyReader, NumbersOnlyWithADecimalPoint)
{
    struct NumberRow {
        QByteArray text;
        std::optional<double> value;
    };
    // Only plain decimals with a point count. A comma, nan, inf, an empty text, 1e400 (which
    // overflows a double) and a trailing unit all give no value.
    const NumberRow rows[] = {{"145800000", 145800000.0}, {"-12.25", -12.25}, {"145,8", std::nullopt},
                              {"nan", std::nullopt}, {"inf", std::nullopt}, {"", std::nullopt},
                              {"1e400", std::nullopt}, {"12 Hz", std::nullopt}};
    for (const NumberRow &row : rows) {
        ReplyReader reader("get_freq");
        // Every reply here ends in RPRT, so the append result is left unchecked and only the
        // parsed number differs between rows.
        reader.append("get_freq:\nFrequency: " + row.text + "\nRPRT 0\n");
        EXPECT_EQ(reader.reply().number("Frequency"), row.value) << row.text.constData();
    }
}

} // namespace
