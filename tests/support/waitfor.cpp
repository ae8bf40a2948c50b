/*
 * Polls a condition, running pending events between checks until it holds or time runs out.
 */
#include "waitfor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning when no events are pending.
        QThread::msleep(1);
    }
    return true;
}

void RunEventsFor(int ms)
{
    WaitFor([] { return false; }, ms);
}
