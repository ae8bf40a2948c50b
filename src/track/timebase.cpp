#include "track/timebase.h"

#include "track/anglemath.h"
#include "track/earth.h"

#include <cmath>

namespace {

// The day count on reals, so that an epoch field full of digits gives a large number rather than
// an integer overflow; for real dates every step is exact and equals the integer computation.
double DayCount(double day, double month, double year)
{
    if (month == 1 || month == 2) {
        year -= 1;
        month += 12;
    }
    const double a = std::floor(year / 100);
    const double b = 2 - a + std::floor(a / 4);
    return std::floor(std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day
                      + b - 2445034);
}

} // namespace

int DayNumberOf(int day, int month, int year)
{
    return static_cast<int>(DayCount(day, month, year));
}

TimeBase TimeBaseOf(const CycleTime &time, double epoch)
{
    TimeBase base;
    base.DayNumber = DayNumberOf(time.Day, time.Month, time.Year);
    base.DayFraction = (time.Hour + time.Minute / 60.0 + time.Second / 3600.0) / 24;
    const double yy = WholePart(epoch / 1000);
    const double ddd = WholePart(epoch) - 1000 * yy;
    // Element sets began in 1957: years 57 to 99 are 1957 to 1999, the rest 2000 onwards.
    const double century = yy >= 57 && yy <= 99 ? 1900 : 2000;
    base.EpochDay = DayCount(0, 1, century + yy) + ddd + FractionPart(epoch);
    return base;
}

double ElapsedDaysOf(const TimeBase &base)
{
    return (base.DayNumber - WholePart(base.EpochDay)) + base.DayFraction
           - FractionPart(base.EpochDay);
}

double SiderealAngleOf(int dayNumber, double dayFraction)
{
    const double t = (dayNumber + 2443509.5 - 2451545) / 36525;
    return Wrap360(100.460618375 + 36000.7700536083 * t + 0.0003879333 * t * t
                   - t * t * t / 38710000 + Plan13Earth::SiderealDegreesPerDay * dayFraction);
}
