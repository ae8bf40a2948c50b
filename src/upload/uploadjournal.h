#pragma once

#include "upload/journalrecords.h"
#include "upload/uploadqueue.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>

class QFile;

// The size of one segment of a folder bounded to `capBytes`: small enough that dropping one
// segment past the bound loses little and that reading one holds the event loop for a few tens of
// milliseconds at most; large enough that a full folder stays a few hundred files.
inline qint64 SegmentBytesFor(qint64 capBytes)
{
    return std::clamp<qint64>(capBytes / 8, 4 * 1024, 1024 * 1024);
}

// The upload queue on disk, so that queued requests outlive an exit or a crash and a long outage
// waits on disk rather than in memory. It is a folder of segment files named after the first id
// they hold ("000000012001.log"): new requests go to the newest segment, until it has grown to its
// size and the next one starts; the line that settles a request goes into the segment that holds
// the request, so each segment can be read, and deleted once it holds nothing unsettled, on its
// own. The single file of earlier versions is read as the oldest segment.
// Lines reach the operating system as they are written: a killed program loses none of them; only
// a power cut can lose the last ones, since Qt offers no sync for a file appended to.
class UploadJournal {
public:
    static constexpr const char *FolderName = "upload-queue";
    static constexpr const char *OldFileName = "upload-queue.log";

    struct Segment {
        quint64 firstId = 0; // it holds the ids from here up to the next segment's first id
        QString path;
        qint64 bytes = 0;
    };

    explicit UploadJournal(const QString &stationDir);
    ~UploadJournal();

    // Finds the segments an earlier run left and the id the next request gets; false when the
    // folder cannot be made or a segment cannot be read, and then the journal stays off.
    bool open(qint64 segmentBytes);
    bool working() const { return working_; }
    QString folder() const { return folder_; }

    quint64 nextId() const { return nextId_; }
    // Writes a new request, whose id must be nextId(); false when it could not be written.
    bool append(const UploadQueue::Entry &entry);
    // Records beside request `id` that a route ('S', 'T') or all of it ('A') settled.
    void settle(quint64 id, char what);
    // New requests go to a new segment from now on.
    void startNewSegment() { appendable_ = false; }

    const QList<Segment> &segments() const { return segments_; }
    // The index of the segment that holds `id`, or -1.
    qsizetype segmentOf(quint64 id) const;
    // The first id after segment `index`.
    quint64 endOf(qsizetype index) const;
    // Whether new requests go to segment `index`.
    bool isCurrent(qsizetype index) const { return appendable_ && index == segments_.size() - 1; }
    JournalContents read(qsizetype index) const;
    void remove(qsizetype index);
    qint64 bytes() const;

    // The event-log text of the first failure to write since the last success, handed out once.
    QString takeProblem();

private:
    struct OpenFile;

    OpenFile *fileFor(qsizetype index);
    bool write(qsizetype index, QByteArray line);
    void fail(const QString &what, const QString &why);

    QString folder_;
    QString oldFile_;
    QList<Segment> segments_;
    std::vector<std::unique_ptr<OpenFile>> open_; // the most recently used last
    quint64 nextId_ = 1;
    qint64 segmentBytes_ = 0;
    bool appendable_ = false; // the newest segment was started by this run and has room
    bool working_ = false;
    bool failing_ = false;
    QString problem_;
};
