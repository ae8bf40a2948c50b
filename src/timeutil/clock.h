#pragma once

#include <QDateTime>

// The one source of "now" for the whole program. Nothing else reads the system time, so tests
// can put the station at any moment (midnight roll-over, milliseconds, time zones).
class Clock {
public:
    virtual ~Clock() = default;
    // The local wall-clock date and time with its zone, to the millisecond.
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

// A clock that stands still until it is set or advanced.
class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime &start = QDateTime::currentDateTime());
    QDateTime now() const override;
    void set(const QDateTime &moment);
    void advanceMs(qint64 ms);

private:
    QDateTime moment_;
};
