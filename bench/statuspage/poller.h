#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// A client that asks for one path every so often on a kept-alive connection, as the page's script
// does: a new request only once the last answer is in. It notes how long each answer took.
class Poller : public QObject {
    Q_OBJECT

public:
    Poller(quint16 port, const QByteArray &path, int everyMs, QObject *parent = nullptr);

    qint64 answers() const { return answers_; }
    qint64 failures() const { return failures_; }
    qint64 slowestMs() const { return slowestMs_; }
    QByteArray lastBody() const { return lastBody_; }
    void resetSlowest() { slowestMs_ = 0; }
    void stop() { timer_.stop(); }

private:
    void ask();
    void read();

    QTcpSocket socket_;
    quint16 port_;
    QByteArray request_;
    QByteArray received_;
    QByteArray lastBody_;
    QTimer timer_;
    QElapsedTimer sinceAsked_;
    bool waiting_ = false;
    qint64 answers_ = 0;
    qint64 failures_ = 0;
    qint64 slowestMs_ = 0;
};
