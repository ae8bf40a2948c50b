/*
 * Turns SIGINT, SIGTERM and, where the platform defines them, SIGUSR1 and SIGUSR2 into Qt signals.
 * Each C handler only adds one to an atomic counter. A 100 ms timer on the event loop emits one Qt
 * signal for each delivery it counted.
 */
#include "app/signalwatch.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> terminateCount{0};
std::atomic<int> reportCount{0};
std::atomic<int> antennaCount{0};

extern "C" void OnTerminate(int)
{
    terminateCount.fetch_add(1);
}

extern "C" void OnReport(int)
{
    reportCount.fetch_add(1);
}

extern "C" void OnAntenna(int)
{
    antennaCount.fetch_add(1);
}

} // namespace

SignalWatch::SignalWatch(QObject *parent) : QObject(parent)
{
    std::signal(SIGINT, OnTerminate);
    std::signal(SIGTERM, OnTerminate);
#ifdef SIGUSR1
    std::signal(SIGUSR1, OnReport);
#endif
#ifdef SIGUSR2
    std::signal(SIGUSR2, OnAntenna);
#endif
    connect(&timer_, &QTimer::timeout, this, &SignalWatch::poll);
    timer_.start(100);
}

void SignalWatch::poll()
{
    // Exchanging with zero reads and clears a counter in one step, so a signal arriving during the
    // poll is kept for the next one. Two SIGTERMs between polls still give two emits.
    for (int n = terminateCount.exchange(0); n > 0; --n)
        emit terminateRequested();
    for (int n = reportCount.exchange(0); n > 0; --n)
        emit reportRequested();
    for (int n = antennaCount.exchange(0); n > 0; --n)
        emit antennaToggleRequested();
}
