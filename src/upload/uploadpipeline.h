#pragma once

#include "upload/reportendpoints.h"
#include "upload/retrypolicy.h"
#include "upload/uploaddispatcher.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
struct HttpAnswer;
class QTimer;

// The HTTP counters that CLR resets.
struct UploadCounters {
    qint64 HttpPosts = 0;    // requests queued
    qint64 HttpPostOk = 0;   // answered 2xx
    qint64 HttpPostFail = 0; // answered 4xx or 5xx
    qint64 retries = 0;      // posts that failed for a while and go out again
    qint64 dropped = 0;      // requests dropped for want of room
};

// Forwarding of the received frames: the dispatcher with its queue, endpoints and journal, the
// 50 ms tick that wakes it when idle, and the HTTP counters. Requests go out newest first, several
// at a time per endpoint; the team copy goes by the satellite selected when a request was queued.
class UploadPipeline : public QObject {
    Q_OBJECT

public:
    static constexpr double DefaultBacklogMegabytes = 500;

    explicit UploadPipeline(const Clock &clock, QObject *parent = nullptr);
    ~UploadPipeline() override;

    void setServerUrl(const QString &url) { dispatcher_->setServerUrl(url); }
    QString serverUrl() const { return dispatcher_->serverUrl(); }
    void setReportUrls(const ReportUrlOverrides &urls) { dispatcher_->setReportUrls(urls); }
    const ReportUrlOverrides &reportUrls() const { return dispatcher_->reportUrls(); }
    // The satellite selected now: the requests queued from now on go to its team endpoint too.
    void setSelectedNorad(const QString &noradId) { selectedNorad_ = noradId; }
    void setParallel(int parallel) { dispatcher_->setParallel(parallel); }
    // The first pause after a failure and the longest wait a Retry-After gets (UPLOAD_FIRST_PAUSE_MS,
    // UPLOAD_RETRY_AFTER_MAX).
    void setBackoff(const BackoffSettings &settings) { dispatcher_->setPolicy(RetryPolicy(settings)); }
    // Room on disk for queued requests (UPLOAD_BACKLOG_MB); set before keepQueueIn().
    void setBacklogMegabytes(double megabytes);
    // Keeps the queue in the station directory and sends what it kept from the last run.
    void keepQueueIn(const QString &stationDir) { dispatcher_->restore(stationDir); }
    bool queueKeptForNextStart() const { return dispatcher_->journalled(); }
    // The bytes of the queue's files on disk, and the room they may take.
    qint64 backlogBytes() const { return dispatcher_->backlogBytes(); }
    qint64 backlogCapBytes() const { return dispatcher_->backlogCapBytes(); }

    // Nothing is sent while `why` is not empty (a station whose uploads the server would refuse);
    // the requests wait in the queue and its file.
    void hold(const QString &why) { dispatcher_->hold(why); }
    const QString &heldBecause() const { return dispatcher_->heldBecause(); }
    // Replaces the body of each queued request for which `mend` gives a new one: those in memory
    // now (returns how many), those on disk as they are read back (told by queuedMended()).
    int mendQueued(const std::function<std::optional<QString>(const QString &body)> &mend)
    {
        return dispatcher_->mendBodies(mend);
    }

    void start(); // the send timer runs
    void stop();

    // Queues a request body. Past the room there is (on disk, or in memory without a journal) the
    // oldest request is dropped, told in the event log.
    void enqueue(const QString &body);
    // BufferCount: every request waiting, in memory and on disk.
    int queued() const { return int(dispatcher_->queued()); }
    // Whether queued() counts what the last run left on disk yet (it is counted in the background).
    bool queueCounted() const { return dispatcher_->queueCounted(); }
    // The requests in memory.
    const UploadQueue &queue() const { return dispatcher_->queue(); }
    bool sending() const { return dispatcher_->busy(); }
    // One line per endpoint (accepted, refused, retried, queued, last status and when, back-off),
    // then one for the queue: where its requests wait and how many were dropped.
    QStringList endpointStatus() const;
    QList<EndpointStatus> endpoints() const { return dispatcher_->endpoints(); }
    // What Label9 shows while a request is in flight ("waiting", or the team's text); empty otherwise.
    const QString &waitText() const { return waitText_; }

    const UploadCounters &counters() const { return counters_; }
    void resetCounters() { counters_ = {}; }
    // Requests the server refused for good, kept in upload-refused/ for --resend-refused.
    qint64 refusedKept() const { return dispatcher_->refusedKept(); }
    // Tells the requests dropped since the last line about them, if any (the program is ending).
    void tellUntoldDrops();

signals:
    void notice(const QString &text);         // a line for the event log
    void waitTextChanged(const QString &text); // "waiting ..." while requests run, empty after
    void requestFinished();                    // a request left the queue; counters may have changed
    void queuedMended(qint64 count);           // requests from the last run mendQueued() changes

private:
    void tellDrops(int dropped);
    void tellDropsLine();
    void onAnswer(const HttpAnswer &answer);
    void showWaitText();

    UploadDispatcher *dispatcher_;
    QTimer *sendTimer_;
    UploadCounters counters_;
    QString selectedNorad_;
    QString waitText_;
    const Clock &clock_;
    QDateTime dropsTold_;   // when a full queue was last told in the event log
    qint64 dropsUntold_ = 0; // requests dropped since then
};
