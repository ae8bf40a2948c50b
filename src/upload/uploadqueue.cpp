#include "upload/uploadqueue.h"

#include <algorithm>

UploadQueue::PushResult UploadQueue::push(const QString &body)
{
    PushResult result;
    // A full queue loses its oldest request rather than the newest frame.
    if (entries_.size() >= Capacity) {
        entries_.removeFirst();
        result.droppedOldest = true;
    }
    result.id = nextId_++;
    entries_.append(Entry{result.id, body});
    return result;
}

int UploadQueue::count() const
{
    return int(entries_.size());
}

const UploadQueue::Entry &UploadQueue::slot(int k) const
{
    return entries_.at(k - 1);
}

const UploadQueue::Entry &UploadQueue::top() const
{
    return entries_.constLast();
}

bool UploadQueue::removeId(quint64 id)
{
    const auto it = std::find_if(entries_.cbegin(), entries_.cend(),
                                 [id](const Entry &e) { return e.id == id; });
    if (it == entries_.cend())
        return false;
    entries_.erase(it);
    return true;
}

QString QueueFullLogText()
{
    return QStringLiteral("upload queue full (%1 requests): oldest request dropped")
        .arg(UploadQueue::Capacity);
}
