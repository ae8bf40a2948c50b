/*
 * Keeps queued requests as lines in segment files in a folder under the station directory, each
 * file named after the first id it can hold; an older single file, if present, counts as segment
 * 0. open() lists the segments, sorts them by first id, drops empty newest ones and sets nextId_.
 * append() writes queued lines to the newest segment and starts a new one once it reaches
 * segmentBytes_, and settle() writes to the segment whose id range holds the id. Writes go through
 * a small cache of append handles. A failure records one problem text until a write succeeds;
 * takeProblem() hands it over.
 */
#include "upload/uploadjournal.h"

#include "upload/uploadlogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr size_t OpenFilesKept = 4;

QString SegmentName(quint64 firstId)
{
    // Zero-padded to 12 digits, so id 42 gives "000000000042.log" and file names sort in id order.
    return QStringLiteral("%1.log").arg(firstId, 12, 10, QChar(u'0'));
}

// Whether a file ends in the middle of a line (a write torn by a power cut).
bool EndsTorn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // Starts as a line end, so a file that cannot be seeked or read counts as not torn.
    char last = '\n';
    return file.seek(file.size() - 1) && file.getChar(&last) && last != '\n';
}

} // namespace

struct UploadJournal::OpenFile {
    quint64 firstId = 0;
    QFile file;
    bool torn = false; // the next line starts with a line end, to close a torn one
};

UploadJournal::UploadJournal(const QString &stationDir)
    : folder_(QDir(stationDir).filePath(QLatin1String(FolderName))),
      oldFile_(QDir(stationDir).filePath(QLatin1String(OldFileName)))
{
}

UploadJournal::~UploadJournal() = default;

bool UploadJournal::open(qint64 segmentBytes)
{
    segmentBytes_ = segmentBytes;
    if (!QDir().mkpath(folder_)) {
        fail(folder_, QStringLiteral("the folder cannot be made"));
        return false;
    }
    if (QFileInfo(oldFile_).isFile())
        segments_.append(Segment{0, oldFile_, QFileInfo(oldFile_).size()});
    for (const QFileInfo &file : QDir(folder_).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
        bool ok = false;
        // Files whose name is not a positive number are skipped.
        const quint64 firstId = file.completeBaseName().toULongLong(&ok);
        if (ok && firstId > 0)
            segments_.append(Segment{firstId, file.absoluteFilePath(), file.size()});
    }
    // Sorted by first id, so segmentOf() can binary-search.
    std::sort(segments_.begin(), segments_.end(), [](const Segment &a, const Segment &b) { return a.firstId < b.firstId; });
    // The newest segment holds the highest id given so far; one without a request (its first line
    // never written) is of no use and would be started again under its own name.
    while (!segments_.isEmpty()) {
        const JournalContents newest = read(segments_.size() - 1);
        if (!newest.error.isEmpty()) {
            fail(segments_.last().path, newest.error);
            return false;
        }
        if (newest.requests.isEmpty()) {
            remove(segments_.size() - 1);
            continue;
        }
        // Example: newest segment 000000000500.log whose highest id is 612 gives nextId_ 613.
        nextId_ = std::max({nextId_, segments_.last().firstId, newest.highestId + 1});
        break;
    }
    working_ = true;
    return true;
}

bool UploadJournal::append(const UploadQueue::Entry &entry)
{
    // The first append after open() starts a new segment named after the entry's id, so segments
    // left by an earlier run are never appended to.
    if (!appendable_) {
        segments_.append(Segment{entry.id, QDir(folder_).filePath(SegmentName(entry.id)), 0});
        appendable_ = true;
    }
    nextId_ = std::max(nextId_, entry.id + 1);
    const bool written = write(segments_.size() - 1, QueuedLine(entry));
    // A new segment whose first write failed with nothing written is deleted; remove() clears
    // appendable_, so the next append tries a fresh segment.
    if (!written && segments_.last().bytes == 0) {
        remove(segments_.size() - 1);
    } else if (segments_.last().bytes >= segmentBytes_) {
        appendable_ = false;
    }
    return written;
}

void UploadJournal::settle(quint64 id, char what)
{
    const qsizetype index = segmentOf(id);
    // An id below every segment's first id gives -1, and nothing is written.
    if (index >= 0)
        write(index, SettledLine(id, what));
}

qsizetype UploadJournal::segmentOf(quint64 id) const
{
    // Finds the first segment starting above id; the one before holds it. For first ids 0, 500 and
    // 900, id 612 gives index 1.
    const auto after = std::upper_bound(segments_.cbegin(), segments_.cend(), id,
                                        [](quint64 wanted, const Segment &s) { return wanted < s.firstId; });
    return after == segments_.cbegin() ? -1 : after - segments_.cbegin() - 1;
}

quint64 UploadJournal::endOf(qsizetype index) const
{
    return index + 1 < segments_.size() ? segments_[index + 1].firstId : nextId_;
}

JournalContents UploadJournal::read(qsizetype index) const
{
    QFile file(segments_[index].path);
    if (!file.open(QIODevice::ReadOnly)) {
        JournalContents unreadable;
        unreadable.error = file.errorString();
        return unreadable;
    }
    return ReadJournal(file.readAll());
}

void UploadJournal::remove(qsizetype index)
{
    const quint64 firstId = segments_[index].firstId;
    // The cached handle is closed before its file is deleted.
    std::erase_if(open_, [firstId](const std::unique_ptr<OpenFile> &f) { return f->firstId == firstId; });
    QFile::remove(segments_[index].path);
    if (index == segments_.size() - 1)
        appendable_ = false;
    segments_.removeAt(index);
}

qint64 UploadJournal::bytes() const
{
    qint64 total = 0;
    for (const Segment &segment : segments_)
        total += segment.bytes;
    return total;
}

QString UploadJournal::takeProblem()
{
    return std::exchange(problem_, QString());
}

// A few append handles stay open: the newest segment's and those of the requests being sent.
UploadJournal::OpenFile *UploadJournal::fileFor(qsizetype index)
{
    const Segment &segment = segments_[index];
    const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto &f) { return f->firstId == segment.firstId; });
    if (it != open_.end()) {
        // A hit moves to the back, so the front is always the least recently used and is the one
        // dropped when the cache is full.
        std::rotate(it, it + 1, open_.end());
        return open_.back().get();
    }
    auto opened = std::make_unique<OpenFile>();
    opened->firstId = segment.firstId;
    // Checked before opening for append, so the next write first closes the torn line.
    opened->torn = EndsTorn(segment.path);
    opened->file.setFileName(segment.path);
    if (!opened->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        fail(segment.path, opened->file.errorString());
        return nullptr;
    }
    if (open_.size() >= OpenFilesKept)
        open_.erase(open_.begin());
    open_.push_back(std::move(opened));
    return open_.back().get();
}

bool UploadJournal::write(qsizetype index, QByteArray line)
{
    OpenFile *file = fileFor(index);
    if (!file)
        return false;
    if (file->torn)
        line.prepend('\n');
    const qint64 written = file->file.write(line);
    // Bytes of a partial write still count toward the segment's size.
    if (written > 0)
        segments_[index].bytes += written;
    if (written != line.size()) {
        // After a partial write the file ends mid-line, so the next line will start with a line
        // end.
        file->torn = true;
        fail(segments_[index].path, file->file.errorString());
        return false;
    }
    file->torn = false;
    // A success re-arms fail(), so the next failure is recorded again.
    failing_ = false;
    return true;
}

void UploadJournal::fail(const QString &what, const QString &why)
{
    if (failing_)
        return;
    failing_ = true;
    problem_ = QStringLiteral("%1 cannot be written (%2): requests queued meanwhile are kept in memory only").arg(what, why);
    qCWarning(lcUpload) << problem_;
}
