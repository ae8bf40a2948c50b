#pragma once

#include "kiss/kisslogreader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QTcpSocket;

struct ReplayOptions {
    double speed = 1.0; // 2 plays twice as fast; 0 sends everything at once
    bool loop = false;
};

// Plays the frames of a KISS log to one connected client, keeping the recorded gaps between them
// (scaled by the speed). Deletes itself when the client goes.
class ReplaySession : public QObject {
    Q_OBJECT

public:
    ReplaySession(QTcpSocket *socket, const QList<KissLogRecord> &records, const ReplayOptions &options,
                  QObject *parent = nullptr);

private:
    void sendDueFrames();
    void advance();
    double scaled(double recordedMs) const;

    QTcpSocket *socket_;
    const QList<KissLogRecord> records_;
    const ReplayOptions options_;
    qsizetype next_ = 0;
    bool done_ = false;
    double nextDueMs_ = 0; // when records_[next_] is due, counted from the connection
    QElapsedTimer sinceConnect_;
    QTimer timer_;
    QString peer_;
};
