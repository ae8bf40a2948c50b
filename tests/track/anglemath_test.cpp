// Angle routines, day numbers, the time base and the sidereal angle.
#include "track/anglemath.h"
#include "track/timebase.h"
#include "track/utcseconds.h"

#include <gtest/gtest.h>

namespace {

TEST(AngleRoutines, EdgeValues)
{
    struct Case {
        const char *what;
        double actual;
        double expected;
    };
    const Case cases[] = {
        {"Wrap360(-10)", Wrap360(-10), 350},
        {"Wrap360(360)", Wrap360(360), 0},
        {"Wrap360(725)", Wrap360(725), 5},
        {"Wrap360(-720)", Wrap360(-720), 0},
        {"DegAtan2(1, 0)", DegAtan2(1, 0), 90},
        {"DegAtan2(-1, 0)", DegAtan2(-1, 0), 270},
        {"DegAtan2(0, 0)", DegAtan2(0, 0), 0},
        {"DegAtan2(0, 1)", DegAtan2(0, 1), 0},
        {"DegAtan2(0, -1)", DegAtan2(0, -1), 180},
        {"DegAtan2(1, 1)", DegAtan2(1, 1), 45},
        {"DegAtan2(1, -1)", DegAtan2(1, -1), 135},
        {"DegAtan2(-1, -1)", DegAtan2(-1, -1), 225},
        {"DegAtan2(-1, 1)", DegAtan2(-1, 1), 315},
        {"DegAsin(1.0000001)", DegAsin(1.0000001), 90},
        {"DegAsin(1)", DegAsin(1), 90},
        {"DegAsin(-1)", DegAsin(-1), -90},
        {"DegAsin(-1.5)", DegAsin(-1.5), -90},
        {"DegAsin(0.5)", DegAsin(0.5), 30},
        {"DegAcos(-1.5)", DegAcos(-1.5), 180},
        {"DegAcos(-1)", DegAcos(-1), 180},
        {"DegAcos(1.0000001)", DegAcos(1.0000001), 0},
        {"DegAcos(0.5)", DegAcos(0.5), 60},
        {"DegTan(90)", DegTan(90), 5729578},
        {"DegTan(270)", DegTan(270), 5729578},
        {"DegTan(45)", DegTan(45), 1},
        {"DegSin(30)", DegSin(30), 0.5},
        {"DegCos(60)", DegCos(60), 0.5},
        {"DegAtan(1)", DegAtan(1), 45},
        {"WholePart(3.75)", WholePart(3.75), 3},
        {"FractionPart(3.75)", FractionPart(3.75), 0.75},
    };
    // The radian factor differs from 180 / pi in its 13th digit, and so do the results.
    for (const Case &c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-10) << c.what;
}

TEST(DayNumberOf, DaysFrom1978)
{
    struct Case {
        int day, month, year;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 1978, 0},
        {31, 12, 1977, -1},
        {19, 9, 2022, 16332},
        {0, 1, 2022, 16070},  // day 0: the last day of the year before
        {31, 12, 2021, 16070},
        {0, 3, 2000, 8094},   // day 0 of March in a leap year is 29 February
        {29, 2, 2000, 8094},
        {1, 3, 2000, 8095},
        {1, 1, 2000, 8035},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayNumberOf(c.day, c.month, c.year), c.expected)
            << c.year << '-' << c.month << '-' << c.day;
    // Leap years have a 29 February; 1900 and 2100 do not, 2000 does.
    EXPECT_EQ(DayNumberOf(1, 3, 2000) - DayNumberOf(28, 2, 2000), 2);
    EXPECT_EQ(DayNumberOf(1, 3, 2024) - DayNumberOf(28, 2, 2024), 2);
    EXPECT_EQ(DayNumberOf(1, 3, 2023) - DayNumberOf(28, 2, 2023), 1);
    EXPECT_EQ(DayNumberOf(1, 3, 2100) - DayNumberOf(28, 2, 2100), 1);
}

TEST(TimeBase, DayFractionEpochDayAndElapsedDays)
{
    struct Case {
        CycleTime time;
        double epoch;
        int dayNumber;
        double dayFraction;
        double epochDay;
        double elapsed;
    };
    const Case cases[] = {
        {{19, 9, 2022, 12, 0, 0}, 22262.5, 16332, 0.5, 16332.5, 0},
        {{19, 9, 2022, 0, 0, 0}, 22262, 16332, 0, 16332, 0},
        {{19, 9, 2022, 6, 0, 0}, 22262.5, 16332, 0.25, 16332.5, -0.25},
        // Epoch 30 December 00:00, cycle 2 January 00:00 of the next year: 3 days.
        {{2, 1, 2023, 0, 0, 0}, 22364, 16437, 0, 16434, 3},
        // An empty element set's epoch is 1999-12-31.
        {{1, 1, 2000, 18, 0, 0}, 0, 8035, 0.75, 8034, 1.75},
        {{19, 9, 2022, 8, 5, 9}, 22262.5, 16332, (8 + 5 / 60.0 + 9 / 3600.0) / 24, 16332.5,
         (8 + 5 / 60.0 + 9 / 3600.0) / 24 - 0.5},
    };
    for (const Case &c : cases) {
        const TimeBase base = TimeBaseOf(c.time, c.epoch);
        EXPECT_EQ(base.DayNumber, c.dayNumber) << c.epoch;
        EXPECT_DOUBLE_EQ(base.DayFraction, c.dayFraction) << c.epoch;
        EXPECT_DOUBLE_EQ(base.EpochDay, c.epochDay) << c.epoch;
        EXPECT_NEAR(ElapsedDaysOf(base), c.elapsed, 1e-12) << c.epoch;
    }
    // A whole-number epoch is the start of its day exactly.
    EXPECT_EQ(TimeBaseOf({}, 22262).EpochDay, 16332.0);
}

// Element sets began in 1957: epoch years 57 to 99 are the twentieth century, 00 to 56 this one.
TEST(TimeBase, EpochYearsFiftySevenToNinetyNineAreNineteenHundreds)
{
    const struct {
        double epoch;
        double epochDay;
    } cases[] = {
        {99001, 7670},    // 1999-01-01
        {99365.5, 8034.5}, // 1999-12-31 12:00
        {57001, -7670},   // 1957-01-01
        {80230.29629788, 959.29629788}, // 1980-08-17
        {0, 8034},        // an empty set: 1999-12-31, day 0 of 2000
        {56001, 28489},   // 2056-01-01
    };
    for (const auto &c : cases)
        EXPECT_NEAR(TimeBaseOf({}, c.epoch).EpochDay, c.epochDay, 1e-8) << c.epoch;
}

TEST(SiderealAngle, KnownValues)
{
    // Greenwich mean sidereal time at 2000 January 1, 12 h UT is 280.46061837 degrees.
    EXPECT_NEAR(SiderealAngleOf(8035, 0.5), 280.46061837, 1e-6);
    // It gains about 0.9856 degrees per day on the Sun and stays within the circle.
    const double a = SiderealAngleOf(16332, 0);
    const double b = SiderealAngleOf(16333, 0);
    EXPECT_NEAR(Wrap360(b - a), 0.98564736629, 1e-6);
    for (double f = 0; f < 1; f += 0.01) {
        const double s = SiderealAngleOf(16332, f);
        EXPECT_GE(s, 0);
        EXPECT_LT(s, 360);
    }
}

TEST(CycleTimeAt, CalendarOfUtcSeconds)
{
    struct Case {
        UtcSeconds seconds;
        CycleTime expected;
    };
    const Case cases[] = {
        {0, {1, 1, 1970, 0, 0, 0}},
        {-1, {31, 12, 1969, 23, 59, 59}},
        {1663574709, {19, 9, 2022, 8, 5, 9}},
        {1709251199, {29, 2, 2024, 23, 59, 59}},
        {1709251200, {1, 3, 2024, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const CycleTime t = CycleTimeAt(c.seconds);
        EXPECT_EQ(t.Year, c.expected.Year) << c.seconds;
        EXPECT_EQ(t.Month, c.expected.Month) << c.seconds;
        EXPECT_EQ(t.Day, c.expected.Day) << c.seconds;
        EXPECT_EQ(t.Hour, c.expected.Hour) << c.seconds;
        EXPECT_EQ(t.Minute, c.expected.Minute) << c.seconds;
        EXPECT_EQ(t.Second, c.expected.Second) << c.seconds;
    }
}

} // namespace
