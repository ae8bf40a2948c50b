#pragma once

#include <QObject>
#include <QTimer>

class Station;

// Runs the station without a window: the event log and the frame list go to standard output as
// they are added, SIGINT/SIGTERM close the station, SIGUSR1 writes the debug report.
class Headless : public QObject {
    Q_OBJECT

public:
    // How long a close waits for queued requests to be sent before it gives them up.
    static constexpr int DrainTimeoutMs = 10000;

    explicit Headless(Station &station, QObject *parent = nullptr);

    void close();

private:
    void writeReport();
    void drainTick();
    void finish();

    Station &station_;
    QTimer drainTimer_;
    int drainElapsedMs_ = 0;
    bool closing_ = false;
};
