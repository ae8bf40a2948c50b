/*
 * Tests ReadKissLog on logs built with TimestampFrame. Each data frame becomes a record carrying
 * the time of the nearest timestamp frame before it, and other frames are passed over. Damage is
 * reported as an error text with the byte offset where it lies, keeping the records read before
 * it. When there is no damage, the error is empty and the offset is -1.
 */
#include "hexbytes.h"
#include "kiss/kisslog.h"
#include "kiss/kisslogreader.h"

#include <gtest/gtest.h>

namespace {

TEST(KissLogReader, ReadsWhatTheWriterWrites)
{
    const QByteArray a = Hex("C0 00 41 DB DC C0");
    const QByteArray b = Hex("C0 00 42 C0");
    const QByteArray c = Hex("C0 10 43 C0");
    // b and c follow the same timestamp, so both get its time. The last timestamp is followed only
    // by a parameter frame and yields no record, which leaves 3 records.
    const QByteArray log = TimestampFrame(1663590896789) + a + TimestampFrame(1663590896832) + b + c
        + TimestampFrame(1663590897000) + Hex("C0 06 01 C0"); // a parameter frame: not data

    const KissLogContents contents = ReadKissLog(log);
    EXPECT_EQ(contents.error, QString());
    EXPECT_EQ(contents.errorOffset, -1);
    ASSERT_EQ(contents.records.size(), 3);
    EXPECT_EQ(contents.records[0].unixMs, 1663590896789u);
    EXPECT_EQ(contents.records[0].frame, a);
    EXPECT_EQ(contents.records[1].unixMs, 1663590896832u); // the stuffed C0 in the time
    EXPECT_EQ(contents.records[1].frame, b);
    EXPECT_EQ(contents.records[2].unixMs, 1663590896832u);
    EXPECT_EQ(contents.records[2].frame, c);
}

// Received frames that start with 0x09 but are not what the writer makes of a time: the reader
// reads on past them, and the records behind them keep their own times.
TEST(KissLogReader, FramesWithCommand9ThatAreNotTimestampsDoNotStopIt)
{
    // Each of these starts with command 9 but does not hold exactly 8 bytes after unstuffing.
    const char *received[] = {
        "C0 09 00 01 C0",                            // short
        "C0 09 00 00 00 00 00 00 00 00 00 C0",       // 9 bytes
        "C0 09 00 00 01 83 55 BE DB DB DC 95 C0",    // 8 bytes, one of them a stray escape
        "C0 09 00 00 01 83 55 BE 94 DB 95 C0",       // unstuffs to 7
        "C0 09 C0",                                  // nothing at all after the command
    };
    const QByteArray a = Hex("C0 00 41 C0");
    for (const char *frame : received) {
        // The odd frame follows the 2000 timestamp, and the next record gets 3000. Its second
        // copy, after 4000, leaves the following a at 4000. So the odd frame is neither a record
        // nor a new time.
        const QByteArray log = TimestampFrame(1000) + a + TimestampFrame(2000) + Hex(frame)
            + TimestampFrame(3000) + a + TimestampFrame(4000) + Hex(frame) + a;
        const KissLogContents contents = ReadKissLog(log);
        EXPECT_EQ(contents.error, QString()) << frame;
        ASSERT_EQ(contents.records.size(), 3) << frame;
        EXPECT_EQ(contents.records[0].unixMs, 1000u);
        EXPECT_EQ(contents.records[1].unixMs, 3000u);
        EXPECT_EQ(contents.records[2].unixMs, 4000u);
        EXPECT_EQ(contents.records[2].frame, a);
    }
}

TEST(KissLogReader, AnEmptyLogHasNoRecords)
{
    // An empty log is not damage: no records and no error.
    const KissLogContents contents = ReadKissLog(QByteArray());
    EXPECT_TRUE(contents.records.isEmpty());
    EXPECT_EQ(contents.error, QString());
}

// offset is the expected errorOffset, and recordsBefore is how many records must still be read.
struct DamageCase {
    const char *name;
    QByteArray log;
    qint64 offset;
    int recordsBefore;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, IsReportedWithItsOffset)
{
    const KissLogContents contents = ReadKissLog(GetParam().log);
    EXPECT_FALSE(contents.error.isEmpty());
    EXPECT_EQ(contents.errorOffset, GetParam().offset) << contents.error.toStdString();
    EXPECT_EQ(contents.records.size(), GetParam().recordsBefore);
}

// Good is 15 bytes long, so the damage offsets below are multiples of it.
const QByteArray Good = TimestampFrame(1663590896789) + Hex("C0 00 41 C0"); // 11 + 4 bytes

// A log must start with a FEND and then a timestamp frame; any other first frame, a command-9 one
// included, is damage at offset 0. An unfinished frame at the end is reported at its start: offset
// 30 after two Goods, offset 15 for a timestamp cut off after one.
INSTANTIATE_TEST_SUITE_P(
    Logs, Damage,
    ::testing::Values(DamageCase{"NoFendAtTheStart", Hex("41") + Good, 0, 0},
                      DamageCase{"FrameBeforeAnyTimestamp", Hex("C0 00 41 C0") + Good, 0, 0},
                      DamageCase{"Command9FrameBeforeAnyTimestamp", Hex("C0 09 00 01 C0") + Good, 0, 0},
                      DamageCase{"CutOffAtTheEnd", Good + Good + Hex("C0 00 41"), 30, 2},
                      DamageCase{"CutOffTimestamp", Good + Hex("C0 09 00 00"), 15, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
