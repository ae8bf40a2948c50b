#include "kiss/kisslog.h"
#include "kiss/kisslogreader.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

TEST(KissLogReader, ReadsWhatTheWriterWrites)
{
    const QByteArray a = Hex("C0 00 41 DB DC C0");
    const QByteArray b = Hex("C0 00 42 C0");
    const QByteArray c = Hex("C0 10 43 C0");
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

TEST(KissLogReader, AnEmptyLogHasNoRecords)
{
    const KissLogContents contents = ReadKissLog(QByteArray());
    EXPECT_TRUE(contents.records.isEmpty());
    EXPECT_EQ(contents.error, QString());
}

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

const QByteArray Good = TimestampFrame(1663590896789) + Hex("C0 00 41 C0"); // 11 + 4 bytes

INSTANTIATE_TEST_SUITE_P(
    Logs, Damage,
    ::testing::Values(DamageCase{"NoFendAtTheStart", Hex("41") + Good, 0, 0},
                      DamageCase{"FrameBeforeAnyTimestamp", Hex("C0 00 41 C0") + Good, 0, 0},
                      DamageCase{"ShortTimestamp", Good + Hex("C0 09 00 01 C0 C0 00 41 C0"), 15, 1},
                      DamageCase{"LongTimestamp", Good + Hex("C0 09 00 00 00 00 00 00 00 00 00 C0"), 15, 1},
                      DamageCase{"BadEscapeInTimestamp", Good + Hex("C0 09 00 00 01 83 55 BE DB DB DC 95 C0"), 15, 1},
                      DamageCase{"CutOffAtTheEnd", Good + Good + Hex("C0 00 41"), 30, 2},
                      DamageCase{"CutOffTimestamp", Good + Hex("C0 09 00 00"), 15, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
