#pragma once

#include <QElapsedTimer>
#include <QTimer>

// Measures how long the event loop was away: a timer due every few milliseconds notes the longest
// gap between two of its ticks. Whatever blocks the loop shows here.
class StallProbe {
public:
    StallProbe()
    {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, sinceTick_.restart());
        });
        sinceTick_.start();
        timer_.start();
    }

    qint64 longestGapMs() const { return longestMs_; }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 longestMs_ = 0;
};
