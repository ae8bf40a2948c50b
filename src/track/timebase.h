#pragma once

// Day numbers and the time scale of the tracking cycle: days counted from 1978-01-01 (day 0).

// UTC date and time of one tracking cycle, taken from one reading of the clock (whole seconds).
struct CycleTime {
    int Day = 1;
    int Month = 1;
    int Year = 1978;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

struct TimeBase {
    int DayNumber = 0;       // whole days from 1978-01-01 to the cycle's date
    double DayFraction = 0;  // time of day of the cycle, in days
    double EpochDay = 0;     // the element set's epoch on the same scale, with its fraction
};

// Julian date of 0 h UT minus 2443509.5. A day of 0 is the day before the first of the month.
int DayNumberOf(int day, int month, int year);

// `epoch` is the element set's YYDDD.ddddd epoch; YY 57 to 99 are 1957 to 1999, the others 2000 to 2056.
TimeBase TimeBaseOf(const CycleTime &time, double epoch);

// Days from the epoch to the cycle; negative when the epoch lies ahead.
double ElapsedDaysOf(const TimeBase &base);

// Greenwich mean sidereal angle in degrees, 0 up to under 360.
double SiderealAngleOf(int dayNumber, double dayFraction);
