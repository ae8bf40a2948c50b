#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

struct FloodOptions {
    QString program;     // the tellwick binary
    int seconds = 30;
    int framesPerSecond = 5000;
    bool window = false; // the window on the offscreen platform instead of --headless
};

// One run: a KISS server floods the started program; once a second SIGUSR1 asks it for a debug
// report, and the time until the report file changes is how long its event loop was held.
class FloodRun : public QObject {
    Q_OBJECT

public:
    explicit FloodRun(const FloodOptions &options, QObject *parent = nullptr);
    bool start();

signals:
    void done(int status);

private:
    void sendDue();
    void probe();
    void checkProbe();
    void finishSending();
    void waitForLog();
    void terminate();
    void report(int exitCode);
    qint64 recordsInLog() const;
    qint64 reportStamp() const;
    void notePeakRss();

    FloodOptions options_;
    QTemporaryDir dir_;
    QTcpServer server_;
    QTcpSocket *peer_ = nullptr;
    QProcess program_;
    QTimer sendTimer_, probeTimer_, checkTimer_, logTimer_;
    QElapsedTimer sinceStart_, sinceProbe_, sinceTerm_, waitingForLog_;
    qint64 sent_ = 0;
    qint64 probeStampBefore_ = -1;
    bool probing_ = false;
    QList<qint64> stallsMs_;
    qint64 peakRssKb_ = 0;
};
