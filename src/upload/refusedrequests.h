#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A request the telemetry server refused for good, with its answer.
struct RefusedRequest {
    QDateTime refusedAt;
    int status = 0;
    QString reason;  // the start of the answer's body
    QString noradId;
    QString body;
};

// The requests the telemetry server refused for good, kept in the station directory's
// "upload-refused" folder so that none is lost to a cause the operator can mend (a call sign, a
// NORAD number, an address). Like the backlog it is a folder of segment files with a bound on
// disk: past it the oldest segment goes, told by keep(). Each line is one request:
//   "<refused at, ISO UTC> <status> <norad or => <reason> <body>", reason and body percent-encoded.
class RefusedRequests {
public:
    static constexpr const char *FolderName = "upload-refused";

    explicit RefusedRequests(const QString &stationDir, qint64 capBytes);

    // Counts what an earlier run kept.
    void open();
    // Writes one request; returns how many older ones were dropped for room, or -1 when it could
    // not be written (`problem()` says why).
    qint64 keep(const RefusedRequest &request);
    qint64 count() const { return count_; }
    QString folder() const { return folder_; }
    const QString &problem() const { return problem_; }

private:
    struct Segment {
        QString path;
        qint64 bytes = 0;
        qint64 lines = 0;
    };

    QString newSegmentPath() const;
    qint64 dropOldest();

    QString folder_;
    qint64 capBytes_;
    QList<Segment> segments_; // oldest first
    qint64 count_ = 0;
    QString problem_;
};

struct RefusedRead {
    QList<RefusedRequest> requests;
    QStringList files; // the segments read
    int damaged = 0;   // lines that could not be read
    QString error;
};

// Every request kept in `folder`, oldest first.
RefusedRead ReadRefused(const QString &folder);

// The line that keeps a request, and the request back from it.
QByteArray RefusedLine(const RefusedRequest &request);
std::optional<RefusedRequest> RefusedFromLine(QByteArrayView line);

// Puts every kept request back into the station's upload backlog (for the telemetry server only;
// a team endpoint had its copy) and empties the folder. Returns the event text: how many went back
// or what failed. The station must not run meanwhile (the caller holds its lock).
struct ResendResult {
    qint64 resent = 0;
    QString text;
    bool ok = true;
};
ResendResult ResendRefused(const QString &stationDir);
