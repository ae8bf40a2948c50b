// The upload journal's reader on any bytes (a damaged or foreign file in the queue folder), and the
// writer-to-reader round trip of any body, NORAD number and id.
#include "upload/journalrecords.h"

#include <QSet>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

namespace {

// Whatever the bytes, every request read back must have a nonzero id no greater than highestId,
// with no two alike, and when EntryOf yields an entry its id must match.
void ReadAnything(const QByteArray &bytes)
{
    const JournalContents contents = ReadJournal(bytes);
    QSet<quint64> ids;
    for (const StoredRequest &request : contents.requests) {
        if (request.id == 0 || request.id > contents.highestId || ids.contains(request.id))
            std::abort();
        ids.insert(request.id);
        // The result is discarded; the call only makes NoradOf run on every request read.
        NoradOf(request);
        if (const auto entry = EntryOf(request); entry && entry->id != request.id)
            std::abort();
    }
}

// The bytes before the first NUL become the NORAD number and the rest the body; with no NUL the
// number is empty and the whole input is the body, so "25544\0abc" gives number 25544 and body
// abc.
void RoundTrip(const QByteArray &bytes)
{
    const qsizetype cut = bytes.indexOf('\0');
    UploadQueue::Entry entry;
    // The id grows with the input length and is never 0: an empty input gives 1, ten bytes give
    // 9771.
    entry.id = 1 + quint64(bytes.size()) * 977;
    entry.noradId = cut < 0 ? QString() : QString::fromUtf8(bytes.left(cut));
    entry.body = QString::fromUtf8(cut < 0 ? bytes : bytes.mid(cut + 1));
    entry.queuedAt = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999), QTimeZone::utc());
    // A queued line then a settled line with 'T' for that id must read back as one undamaged
    // request, team Done and server still Pending.
    const JournalContents contents = ReadJournal(QueuedLine(entry) + SettledLine(entry.id, 'T'));
    if (contents.damaged != 0 || contents.requests.size() != 1)
        std::abort();
    const auto back = EntryOf(contents.requests[0]);
    if (!back || back->id != entry.id || back->body != entry.body || back->noradId != entry.noradId
        || back->queuedAt != entry.queuedAt || back->team != Delivery::Done || back->server != Delivery::Pending)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ReadAnything(bytes);
    RoundTrip(bytes);
    return 0;
}
