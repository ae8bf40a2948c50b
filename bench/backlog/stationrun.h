#pragma once

#include "httptestserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

// The real program, headless, in a station directory of its own: a KISS server feeds it numbered
// frames, and a local HTTP server (down until told otherwise) takes its uploads.
class StationRun : public QObject {
    Q_OBJECT
public:
    explicit StationRun(const QString &program);
    ~StationRun() override;

    bool ready() const;
    QString stationDir() const { return dir_.path(); }
    HttpTestServer &server() { return server_; }

    // Starts the program; false when it did not start.
    bool start();
    // Sends frames `first` .. `first + count - 1` at `perSecond` a second; returns when all are out.
    bool sendFrames(qint64 first, qint64 count, int perSecond);
    // Waits until the program has queued `count` request bodies since it started.
    bool waitQueued(qint64 count, int timeoutMs);
    // Milliseconds from start() until the program showed frame `number`, or -1 before that.
    qint64 shownAfterMs(qint64 number) const { return shownAfterMs_.value(number, -1); }
    // The event-log lines about the queue itself: restored, outage, dropped, failures.
    const QList<QByteArray> &queueLines() const { return queueLines_; }
    void kill();
    void terminate();
    qint64 peakRssKb();
    qint64 journalBytes() const;

    // Frame numbers the server took, each with how often.
    QHash<qint64, int> accepted() const;

private:
    void readOutput();

    QString program_;
    QTemporaryDir dir_;
    QTcpServer kiss_;
    QTcpSocket *soundmodem_ = nullptr;
    HttpTestServer server_;
    QProcess process_;
    QElapsedTimer sinceStart_;
    QByteArray partLine_;
    QList<QByteArray> queueLines_;
    qint64 queued_ = 0;
    QHash<qint64, qint64> shownAfterMs_;
    qint64 peakRssKb_ = 0;
};

// The number a frame carries.
qint64 FrameNumberOf(const QByteArray &body);
