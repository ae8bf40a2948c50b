#pragma once

#include <QObject>

class Station;

// Writes each event-log entry and each frame-list line to standard output the moment it is added,
// so scripts can follow a station with or without its window.
void EchoLogsToStdout(Station &station);

// Runs the station without a window: SIGINT/SIGTERM close the station (queued requests get a few
// seconds instead of a question), SIGUSR1 writes the debug report and prints its path; a setting
// named at start as holding something back is also written to standard error.
class Headless : public QObject {
    Q_OBJECT

public:
    explicit Headless(Station &station, QObject *parent = nullptr);

private:
    void writeReport();
    void finish(int unsentRequests);

    Station &station_;
};
