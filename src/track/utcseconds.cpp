/*
 * Splits a count of UTC seconds since 1970 into the calendar date and clock time that a tracking
 * cycle takes.
 */
#include "track/utcseconds.h"

#include <chrono>

CycleTime CycleTimeAt(UtcSeconds seconds)
{
    using namespace std::chrono;
    const sys_seconds moment{std::chrono::seconds{seconds}};
    // floor rounds a negative moment down to the day before, so -1 gives 23:59:59 of the previous
    // day and the clock part stays within one day.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{moment - day};
    CycleTime time;
    time.Day = static_cast<int>(static_cast<unsigned>(date.day()));
    time.Month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.Year = static_cast<int>(date.year());
    time.Hour = static_cast<int>(clock.hours().count());
    time.Minute = static_cast<int>(clock.minutes().count());
    time.Second = static_cast<int>(clock.seconds().count());
    return time;
}
