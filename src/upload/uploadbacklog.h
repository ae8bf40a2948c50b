#pragma once

#include "upload/uploadqueue.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class UploadJournal;
struct StoredRequest;

// Ids from lo to hi among which an endpoint may have requests waiting on disk only. It may take in
// ids that are in memory or settled as well; reading back skips those.
struct IdSpan {
    quint64 lo = 1;
    quint64 hi = 0;

    bool empty() const { return lo > hi; }
    void include(quint64 id);
    bool meets(quint64 from, quint64 to) const { return !empty() && lo < to && hi >= from; }
};

// Every queued request, in memory and on disk. Memory holds at most UploadQueue::Capacity of them:
// new requests go there (and into the journal), and when it is full the oldest that no endpoint
// could send now, else the oldest, leave it for the disk. An endpoint that could send and runs
// short in memory gets the oldest requests waiting on disk for it read back. Past the disk bound
// the oldest segment of the journal is dropped, requests and all. Without a journal, memory is
// all there is and a full queue drops its oldest request.
// A journal an earlier run left is counted in the background, a segment per turn of the event
// loop, so that a large one does not hold up the start; its requests are sent as it goes.
class UploadBacklog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultCapBytes = 500LL * 1024 * 1024;
    // Below this many requests in memory for an endpoint, more are read back for it.
    static constexpr int LowWater = UploadQueue::Capacity / 2;
    // Requests read back at least at a time.
    static constexpr int MinBatch = 100;

    // The team endpoint of a satellite's requests, empty for none.
    using TeamOf = std::function<QString(const QString &noradId)>;
    // Whether one of the endpoints a request still goes to could take it now.
    using SendableNow = std::function<bool(const UploadQueue::Entry &)>;

    UploadBacklog(TeamOf teamOf, SendableNow sendable, QObject *parent = nullptr);
    ~UploadBacklog() override;

    // The disk bound; set before open().
    void setCapBytes(qint64 bytes) { capBytes_ = bytes; }
    qint64 capBytes() const { return capBytes_; }
    // Keeps the requests in the station directory's journal and takes over what it holds.
    void open(const QString &stationDir);
    bool onDisk() const;

    UploadQueue &memory() { return memory_; }
    const UploadQueue &memory() const { return memory_; }

    using Mend = std::function<std::optional<QString>(const QString &body)>;
    // Gives each request in memory for which `mend` gives a new body that body, and each read back
    // from disk from now on; returns how many in memory it changed. How many of those on disk it
    // changes is told by mended() once they are counted.
    int mendBodies(Mend mend);

    // Queues a new request; returns how many old ones were dropped for it.
    int add(UploadQueue::Entry entry);
    // Settles one route of a queued request; returns whether the whole request left.
    bool settle(quint64 id, UploadRoute route, Delivery delivery);
    // Reads requests back from disk for the endpoint `laneKey` (see LaneKey) when it runs short.
    void refill(const QString &laneKey);
    // Deletes the segments that hold nothing unsettled any more.
    void tidy();

    // Requests waiting, in memory and on disk.
    qint64 total() const { return total_; }
    // Requests waiting for one endpoint.
    qint64 pendingFor(const QString &laneKey) const { return pending_.value(laneKey); }
    qint64 diskBytes() const;

signals:
    void eventLine(const QString &text);
    void countsChanged();
    void mended(qint64 count);

private:
    void census();
    bool censused(qsizetype segment) const;
    void countIn(const QString &laneKey, qint64 delta);
    void forget(const UploadQueue::Entry &entry);
    bool toDisk(const UploadQueue::Entry &entry);
    bool makeRoom(int requests, qsizetype bytes, bool stuckOnly);
    int enforceCap();
    int dropOldestSegment();
    void takeJournalProblem();

    UploadQueue memory_;
    TeamOf teamOf_;
    SendableNow sendable_;
    Mend mend_;
    std::unique_ptr<UploadJournal> journal_;
    qint64 capBytes_ = DefaultCapBytes;
    std::map<QString, IdSpan> spans_; // per endpoint; references stay valid as others are added
    QHash<QString, qint64> pending_;
    qint64 total_ = 0;
    quint64 freshFrom_ = 0;   // the first id queued by this run
    quint64 censusNext_ = 0;  // segments below this first id have been counted
    qint64 restored_ = 0;
    qint64 mendable_ = 0;
    int damaged_ = 0;
    QString firstDamaged_;
    bool tidyDue_ = false;
};

// The key of an endpoint's counts: empty for the telemetry server, the URL for a team's.
QString LaneKey(UploadRoute route, const QString &teamUrl);
