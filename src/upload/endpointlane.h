#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>

struct HttpAnswer;

// One endpoint the requests go to (the telemetry server or a team's endpoint): its posts in flight,
// its pause after failures and what it has answered so far.
struct EndpointLane {
    QString url;     // the address as configured, which names the lane
    QString postUrl; // where posts go: the address a 308 moved it to for this run, else url
    QString headerBlock;
    QString waitText;

    int inFlight = 0;
    int failuresInRow = 0;
    QDeadlineTimer resumeAt; // expired: not paused
    qint64 pauseMs = 0;

    qint64 outageAttempts = 0; // failed attempts since it last answered
    QDateTime outageSince;
    bool unreachable = false;  // the last post found no connection: one post at a time probes it
    QDateTime lastTry;         // when the latest post went out (the station's clock)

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
    qint64 queued = 0;  // in memory and on disk
    QString lastStatus; // empty before the first answer
    QDateTime lastWhen;
    qint64 backoffMs = 0; // pause left
    QStringList held;     // why nothing goes out to it now; empty while it is not held
    bool failing = false; // its posts failed since it last answered (between tries too)
};

EndpointStatus StatusOf(const EndpointLane &lane, qint64 queued);

// "<url>: accepted A, refused R, retried T, queued Q, last <status> at <time>, back-off <s> s",
// then ", held: <why>" for each reason it is held.
QString EndpointStatusText(const EndpointStatus &status);

// The event-log line as an endpoint's outage starts: it cannot be reached, or it answers that it
// cannot take requests now.
QString OutageStartText(const EndpointLane &lane, const HttpAnswer &answer);
// The event-log line as it answers again, with the requests waiting for it.
QString OutageEndText(const EndpointLane &lane, qint64 queued);
