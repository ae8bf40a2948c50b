#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class QTimer;
class UploadPipeline;

struct LogUploadOptions {
    QStringList files;  // KISS log files
    QString satellite;  // a name of the element sets, for its NORAD number
    QString norad;      // the NORAD number itself
};

// Forwards the frames of KISS log files later, each with the time it was recorded, through the
// station's own upload backlog: a frame handed to the backlog is kept on disk until the server
// takes it, whatever happens to this program. Per file, "FILE.kss.uploaded" holds how many of its
// records went to the backlog, so a file is never sent twice and one that grew sends only its new
// records. The satellite is --norad, else --satellite, else the one whose log folder holds the file.
// The station must not run meanwhile (the caller holds its lock).
class LogUpload : public QObject {
    Q_OBJECT
public:
    LogUpload(const QString &stationDir, const Clock &clock, LogUploadOptions options, QObject *parent = nullptr);
    ~LogUpload() override;

    // Queues the new records of every file and starts sending; the reason when it cannot start.
    QString start();
    // Ends before the queue is empty: what waits stays in the backlog for the next start.
    void stop();

signals:
    void progress(const QString &line); // about once a second while sending
    void finished(const QString &summary, bool complete);

private:
    QString noradFor(const QString &file) const;
    QString queueFile(const QString &path, const QString &norad);
    void tick();
    void finishWhenSent();
    QString summary() const;

    QString stationDir_;
    const Clock &clock_;
    LogUploadOptions options_;
    UploadPipeline *pipeline_;
    QTimer *ticker_;
    QString source_, longitude_, latitude_, tleFile_;
    qint64 queued_ = 0;       // records this run handed to the backlog
    qint64 alreadySent_ = 0;  // records earlier runs handed over
    qint64 lastAccepted_ = 0;
};

// The name of the progress file of a KISS log.
QString UploadProgressPath(const QString &logFile);
