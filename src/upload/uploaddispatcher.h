#pragma once

#include "upload/endpointlane.h"
#include "upload/httpanswer.h"
#include "upload/reportendpoints.h"
#include "upload/retrypolicy.h"
#include "upload/uploadbacklog.h"
#include "upload/uploadqueue.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

class Clock;
class HttpUploader;

struct DispatchSettings {
    QString serverUrl;          // empty: nothing is sent anywhere
    ReportUrlOverrides reportUrls;
    int parallel = 4;           // posts in flight per endpoint
    int timeoutMs = 30000;
};

// Sends the queued requests: newest first, up to `parallel` posts in flight per endpoint, the
// team copy alongside the server's post. A request leaves the queue when every endpoint it goes
// to has taken it or refused it; a transient failure puts it back and pauses that endpoint for a
// growing back-off, and an endpoint's outage is told once as it starts and once as it ends. A
// redirect that is not followed holds that endpoint: its requests wait until the address is
// changed. With a journal, the queue outlives the program and a long outage waits on disk
// (UploadBacklog).
class UploadDispatcher : public QObject {
    Q_OBJECT
public:
    UploadDispatcher(const Clock &clock, DispatchSettings settings = {}, RetryPolicy policy = RetryPolicy(),
                     QObject *parent = nullptr);
    ~UploadDispatcher() override;

    void setServerUrl(const QString &url);
    const QString &serverUrl() const { return settings_.serverUrl; }
    void setReportUrls(const ReportUrlOverrides &urls) { settings_.reportUrls = urls; }
    const ReportUrlOverrides &reportUrls() const { return settings_.reportUrls; }
    void setParallel(int parallel) { settings_.parallel = std::max(1, parallel); }
    void setPolicy(const RetryPolicy &policy) { policy_ = policy; }
    // Sends nothing anywhere while `why` is not empty; the requests wait in the queue.
    void hold(const QString &why) { held_ = why; }
    const QString &heldBecause() const { return held_; }

    // The disk bound of the backlog; set before restore().
    void setBacklogCapBytes(qint64 bytes) { backlog_->setCapBytes(bytes); }
    qint64 backlogCapBytes() const { return backlog_->capBytes(); }
    // Keeps the queue in the journal in `stationDir`, taking over what it kept from the last run;
    // emits a line for anything worth telling.
    void restore(const QString &stationDir);
    // True while queued requests are kept on disk for the next start.
    bool journalled() const;
    // Replaces the body of each queued request for which `mend` gives a new one: those in memory
    // now (returns how many), those on disk as they are read back (told by mended()).
    int mendBodies(const std::function<std::optional<QString>(const QString &body)> &mend);
    // Queues a body for the satellite `noradId`; returns how many old requests were dropped.
    int enqueue(const QString &body, const QString &noradId);
    // Starts posts while endpoints have free slots and are not paused. The answer to a post starts
    // the next one at once; a periodic call wakes an idle dispatcher and ends pauses.
    void pump();

    // The requests in memory; queued() counts those on disk too.
    const UploadQueue &queue() const { return backlog_->memory(); }
    qint64 queued() const { return backlog_->total(); }
    qint64 backlogBytes() const { return backlog_->diskBytes(); }
    bool busy() const;
    // "waiting", a team's wait text, or empty, after the posts in flight.
    QString waitText() const;
    qint64 retried() const;
    // Every endpoint used so far, the server first; and the same as one line each.
    QList<EndpointStatus> endpoints() const;
    QStringList statusLines() const;

signals:
    // Every answer, as the uploader gave it.
    void answered(const HttpAnswer &answer);
    // A line for the event log (a request given up, an outage, a journal problem, restored requests).
    void eventLine(const QString &text);
    // The queue changed (a request left, or requests from the last run were counted).
    void queueChanged();
    // How many requests on disk from the last run mendBodies() changes, once they are counted.
    void mended(qint64 count);

private:
    struct Post {
        quint64 entryId;
        UploadRoute route;
        QString laneUrl;
    };

    EndpointLane &laneFor(const QString &url, const QString &headerBlock, const QString &waitText);
    QString teamUrlOf(const QString &noradId);
    bool sendableNow(const UploadQueue::Entry &entry) const;
    void startPosts(EndpointLane &lane, UploadRoute route);
    void onAnswer(const HttpAnswer &answer);
    void settle(const Post &post, Delivery delivery);
    void noteFailure(EndpointLane &lane, const HttpAnswer &answer);
    void noteAnswered(EndpointLane &lane, UploadRoute route);
    void noteRefusal(EndpointLane &lane, const HttpAnswer &answer);
    void noteMove(EndpointLane &lane, UploadRoute route, const HttpAnswer &answer);

    const Clock &clock_;
    DispatchSettings settings_;
    RetryPolicy policy_;
    QList<EndpointLane> lanes_; // the server's first
    UploadBacklog *backlog_;
    HttpUploader *uploader_;
    QHash<quint64, Post> posts_;
    quint64 nextTag_ = 1;
    QString held_;
};
