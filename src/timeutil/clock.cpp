/*
 * Implements the two clocks: SystemClock reads the local time, and ManualClock returns its stored
 * moment until set or advanceMs changes it.
 */
#include "timeutil/clock.h"

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

ManualClock::ManualClock(const QDateTime &start) : moment_(start) {}

QDateTime ManualClock::now() const
{
    return moment_;
}

void ManualClock::set(const QDateTime &moment)
{
    moment_ = moment;
}

void ManualClock::advanceMs(qint64 ms)
{
    moment_ = moment_.addMSecs(ms);
}
