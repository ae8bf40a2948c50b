#pragma once

#include "timeutil/clock.h"

#include <QElapsedTimer>

// A clock that runs from a set moment, at the speed of real time or a multiple of it, for tests
// and benchmarks that put a station at a chosen moment and let it run as it would (a pass from
// the culmination on, a day's turn at midnight).
class RunningClock : public Clock {
public:
    explicit RunningClock(const QDateTime &start, double rate = 1);
    QDateTime now() const override;
    double rate() const { return rate_; }

private:
    QDateTime start_;
    double rate_;
    QElapsedTimer elapsed_;
};
