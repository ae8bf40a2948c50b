#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

class Poller;

struct PollOptions {
    QString program;        // the tellwick binary
    int seconds = 15;       // each of the two phases
    int framesPerSecond = 100;
    int clients = 50;
    int pollMs = 200;
};

// One run against the real program, headless with its status page: a KISS server sends frames at
// a steady rate; first alone, then with the clients polling /status.json. A probe asks for
// /metrics every 50 ms throughout; the slowest answer bounds how long the event loop was held.
// The program's CPU time in each phase comes from /proc.
class PollRun : public QObject {
    Q_OBJECT

public:
    explicit PollRun(const PollOptions &options, QObject *parent = nullptr);
    ~PollRun() override;
    bool start();

signals:
    void done(int status);

private:
    struct Phase {
        qint64 cpuTicks = 0;
        qint64 elapsedMs = 0;
        qint64 slowestProbeMs = 0;
    };

    void readOutput();
    void connected();
    void begin();
    void sendDue();
    void nextPhase();
    void finish();
    void report(qint64 received, qint64 logged);
    qint64 cpuTicks() const;
    qint64 recordsInLog() const;

    PollOptions options_;
    QTemporaryDir dir_;
    QTcpServer kiss_;
    QTcpSocket *peer_ = nullptr;
    QProcess program_;
    quint16 pagePort_ = 0;
    QTimer sendTimer_, phaseTimer_;
    QElapsedTimer sinceStart_, sincePhase_;
    qint64 sent_ = 0;
    int phase_ = 0; // 0: frames only, 1: frames and clients
    Phase phases_[2];
    qint64 phaseCpuStart_ = 0;
    std::unique_ptr<Poller> probe_;
    std::vector<std::unique_ptr<Poller>> clients_;
    QByteArray output_;
    int status_ = 2; // what `done` will say: 0 when no frame was lost and every answer came
};
