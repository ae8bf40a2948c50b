/*
 * Moves a fixed start time forward by the real elapsed time scaled by the rate.
 */
#include "timeutil/runningclock.h"

#include <cmath>

RunningClock::RunningClock(const QDateTime &start, double rate) : start_(start), rate_(rate)
{
    elapsed_.start();
}

QDateTime RunningClock::now() const
{
    return start_.addMSecs(std::llround(elapsed_.nsecsElapsed() / 1e6 * rate_));
}
