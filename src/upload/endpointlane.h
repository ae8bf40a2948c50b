#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>

// One endpoint the requests go to (the telemetry server or a team's endpoint): its posts in flight,
// its pause after failures and what it has answered so far.
struct EndpointLane {
    QString url;
    QString headerBlock;
    QString waitText;

    int inFlight = 0;
    int failuresInRow = 0;
    QDeadlineTimer resumeAt; // expired: not paused
    qint64 pauseMs = 0;

    qint64 accepted = 0;
    qint64 refused = 0;
    qint64 retried = 0;
    QString lastStatus; // "201", or the failure code and text
    QDateTime lastWhen;

    bool paused() const { return !resumeAt.hasExpired(); }
};

// What an endpoint has answered so far and what waits for it, for those who show it.
struct EndpointStatus {
    QString url;
    qint64 accepted = 0;
    qint64 refused = 0;
    qint64 retried = 0;
    int queued = 0;
    QString lastStatus; // empty before the first answer
    QDateTime lastWhen;
    qint64 backoffMs = 0; // pause left
};

EndpointStatus StatusOf(const EndpointLane &lane, int queued);

// "<url>: accepted A, refused R, retried T, queued Q, last <status> at <time>, back-off <s> s".
QString EndpointStatusText(const EndpointStatus &status);
