#pragma once

#include <QDateTime>
#include <QObject>

class Clock;
class Station;
class Unattended;

// Writes each event-log entry and each frame-list line to standard output the moment it is added,
// so scripts can follow a station with or without its window.
void EchoLogsToStdout(Station &station);

// Runs the station without a window: SIGINT/SIGTERM close the station (queued requests get a few
// seconds instead of a question), SIGUSR1 prints the upload endpoints' status and the antenna's and
// radio's lines, writes the debug report and prints its path; a setting
// named at start as holding something back is also written to standard error. Every STATUS_MINUTES
// a status line with the station's figures goes to standard output.
class Headless : public QObject {
    Q_OBJECT

public:
    Headless(Station &station, const Unattended &unattended, const Clock &clock, QObject *parent = nullptr);

private:
    void writeReport();
    void finish(int unsentRequests);
    void writeStatusLineWhenDue();

    Station &station_;
    const Unattended &unattended_;
    const Clock &clock_;
    QDateTime nextStatus_;
};
