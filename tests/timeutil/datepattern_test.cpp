/*
 * Checks FormatDatePattern against one fixed UTC time, Monday 2022-09-19 14:05:09. Each parameter
 * case pairs a pattern with its expected text, and two further tests check locale names and the
 * midnight hour.
 */
#include "timeutil/datepattern.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

struct PatternCase {
    const char *pattern;
    const char *expected;
};

class DatePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(DatePattern, ReplacesTokensAndCopiesTheRest)
{
    const QDateTime t(QDate(2022, 9, 19), QTime(14, 5, 9), QTimeZone::utc());
    const PatternCase c = GetParam();
    EXPECT_EQ(FormatDatePattern(QString::fromLatin1(c.pattern), t, QLocale(QLocale::English)).toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, DatePattern,
    ::testing::Values(PatternCase{"yyyy-MM-dd HH:nn:ss", "2022-09-19 14:05:09"},
                      PatternCase{"ddmmyyyy_hhmm", "19092022_1405"},
                      PatternCase{"d|m|yyyy|h|n|s", "19|9|2022|14|5|9"},
                      PatternCase{"dddd, yyyy mmmm dd", "Monday, 2022 September 19"},
                      PatternCase{"yy y", "22 262"},
                      PatternCase{"YYYY-DD hh:MM", "2022-19 14:05"},
                      PatternCase{"x=[T]", "x=[T]"}));

TEST(DatePatternNames, ComeFromTheLocale)
{
    const QDateTime t(QDate(2022, 9, 19), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(FormatDatePattern(QStringLiteral("dddd mmmm"), t, QLocale(QLocale::German)),
              QStringLiteral("Montag September"));
}

TEST(DatePatternHours, MidnightIsHourZero)
{
    const QDateTime t(QDate(2022, 9, 19), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(FormatDatePattern(QStringLiteral("HH h"), t, QLocale::c()), QStringLiteral("00 0"));
}

} // namespace
