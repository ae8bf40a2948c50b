#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>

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
    QString movedTo;    // a redirect not followed: nothing goes here until the address is changed
    QSet<QString> toldReasons; // refusal reasons already in the event log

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
    QStringList held;     // why nothing goes out to it now; empty while it is not held
};

EndpointStatus StatusOf(const EndpointLane &lane, int queued);

// "<url>: accepted A, refused R, retried T, queued Q, last <status> at <time>, back-off <s> s",
// then ", held: <why>" for each reason it is held.
QString EndpointStatusText(const EndpointStatus &status);
