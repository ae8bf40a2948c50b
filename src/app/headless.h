#pragma once

#include <QObject>
#include <QTimer>

class Station;

// Writes each event-log entry and each frame-list line to standard output the moment it is added,
// so scripts can follow a station with or without its window.
void EchoLogsToStdout(Station &station);

// Runs the station without a window: SIGINT/SIGTERM close the station (waiting a while for queued
// requests instead of asking), SIGUSR1 writes the debug report and prints its path.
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
