/*
 * Tests the timestamp helpers against a ManualClock set to a local time with a fixed UTC offset or
 * a real zone. Each case checks the offset in minutes, the UTC text with milliseconds, and UtcNow
 * in ISO form with Z. A further test crosses a daylight-saving change.
 */
#include "timeutil/timestamps.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Attaches a fixed offset in seconds to the parsed date and time, so 7200 gives UTC+2 and the
// clock holds local wall time.
QDateTime Local(const char *iso, int offsetSeconds)
{
    return QDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).date(),
                     QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).time(),
                     QTimeZone(offsetSeconds));
}

struct UtcCase {
    const char *local;
    int offsetSeconds;
    int expectedOffsetMinutes;
    const char *expectedTimestamp;
};

class UtcFromLocal : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcFromLocal, SubtractsTheZoneOffsetAcrossDayAndYearEnds)
{
    const UtcCase c = GetParam();
    ManualClock clock(Local(c.local, c.offsetSeconds));
    EXPECT_EQ(UtcOffsetMinutes(clock), c.expectedOffsetMinutes);
    EXPECT_EQ(TimestampText(clock).toStdString(), c.expectedTimestamp);
    EXPECT_EQ(UtcNow(clock).toString(Qt::ISODate).toStdString(),
              QString::fromLatin1(c.expectedTimestamp).left(19).replace(' ', 'T').toStdString() + "Z");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, UtcFromLocal,
    ::testing::Values(UtcCase{"2022-09-19T01:30:00.000", 7200, 120, "2022-09-18 23:30:00.000"},
                      UtcCase{"2023-01-01T00:10:00.000", 3600, 60, "2022-12-31 23:10:00.000"},
                      UtcCase{"2022-09-19T10:00:00.250", -12600, -210, "2022-09-19 13:30:00.250"},
                      UtcCase{"2022-09-19T14:05:09.007", 0, 0, "2022-09-19 14:05:09.007"},
                      UtcCase{"2022-09-19T02:00:00.000", 7200, 120, "2022-09-19 00:00:00.000"}));

TEST(Timestamps, UtcNowDropsTheMillisecondsAndMillisecondsKeepThem)
{
    ManualClock clock(Local("2022-09-19T14:34:56.789", 7200));
    EXPECT_EQ(UtcNow(clock).time().msec(), 0);
    // Local 14:34:56.789 at UTC+2 is 12:34:56.789 UTC, which is 1663590896789 ms after the epoch.
    EXPECT_EQ(UtcMilliseconds(clock), 1663590896789);
}

TEST(Timestamps, StaysContinuousAcrossADaylightSavingSwitch)
{
    // Berlin leaves summer time at 2022-10-30 01:00 UTC; local clocks go from 03:00 back to 02:00.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(1667091599000, berlin)); // 00:59:59 UTC
    EXPECT_EQ(UtcOffsetMinutes(clock), 120);
    EXPECT_EQ(TimestampText(clock), QStringLiteral("2022-10-30 00:59:59.000"));
    // One second later the offset falls from 120 to 60 minutes, yet the UTC text moves on by
    // exactly one second across the repeated local hour.
    clock.advanceMs(1000);
    EXPECT_EQ(UtcOffsetMinutes(clock), 60);
    EXPECT_EQ(TimestampText(clock), QStringLiteral("2022-10-30 01:00:00.000"));
}

} // namespace
