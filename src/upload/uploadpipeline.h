#pragma once

#include "upload/reportendpoints.h"
#include "upload/uploadqueue.h"

#include <QObject>
#include <QString>

#include <memory>

class HttpUploader;
struct HttpAnswer;
class QTimer;

// The HTTP counters that CLR resets.
struct UploadCounters {
    qint64 HttpPosts = 0;    // requests queued
    qint64 HttpPostOk = 0;   // answered 2xx
    qint64 HttpPostFail = 0; // answered 4xx or 5xx
};

// Forwarding of the received frames: the queue of request bodies, the uploader, the team report
// endpoints, the 50 ms send timer and the HTTP counters. One request at a time goes out, newest
// first, to the telemetry server and then, for some satellites, to their team's endpoint; the
// cycle goes on from each answer.
class UploadPipeline : public QObject {
    Q_OBJECT

public:
    explicit UploadPipeline(QObject *parent = nullptr);
    ~UploadPipeline() override;

    void setServerUrl(const QString &url) { serverUrl_ = url; }
    QString serverUrl() const { return serverUrl_; }
    void setReportUrls(const ReportUrlOverrides &urls) { reportUrls_ = urls; }
    const ReportUrlOverrides &reportUrls() const { return reportUrls_; }
    // The satellite selected now: its team endpoint gets a copy of each request sent.
    void setSelectedNorad(const QString &noradId) { selectedNorad_ = noradId; }

    void start(); // the send timer runs
    void stop();

    // Queues a request body; a full queue drops its oldest request with one event-log line.
    void enqueue(const QString &body);
    int queued() const { return queue_.count(); } // BufferCount
    const UploadQueue &queue() const { return queue_; }
    bool sending() const { return run_ != nullptr; }

    const UploadCounters &counters() const { return counters_; }
    void resetCounters() { counters_ = {}; }

signals:
    void notice(const QString &text);         // a line for the event log
    void waitTextChanged(const QString &text); // "waiting ..." while a request runs, empty after
    void requestFinished();                    // a request left the queue; counters may have changed

private:
    struct SendRun;

    void onSendTick();
    void onAnswer(const HttpAnswer &answer);
    void postTeamCopy(const std::shared_ptr<SendRun> &run);
    void finishRun(const std::shared_ptr<SendRun> &run);

    HttpUploader *uploader_;
    QTimer *sendTimer_;
    UploadQueue queue_;
    UploadCounters counters_;
    QString serverUrl_;
    ReportUrlOverrides reportUrls_;
    QString selectedNorad_;
    std::shared_ptr<SendRun> run_;
};
