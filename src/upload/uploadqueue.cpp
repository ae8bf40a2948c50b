/*
 * Keeps the in-memory upload requests in a list sorted by id, with a running count of body
 * characters that push, insert, setBody and removeId keep in step. push appends a newer request
 * and, when the count or byte bound would be passed, drops the oldest entries not in flight and
 * hands them back; insert places a read-back entry by id without any bound check. Lookups by id
 * are binary searches over that order, and setDelivery removes an entry once each of its routes is
 * settled.
 */
#include "upload/uploadqueue.h"

#include <algorithm>

// A request without a team URL is finished by its server route alone; a Pending or InFlight route
// keeps it queued.
bool UploadQueue::Entry::finished() const
{
    return Settled(server) && (teamUrl.isEmpty() || Settled(team));
}

UploadQueue::PushResult UploadQueue::push(Entry entry)
{
    PushResult result;
    // A full queue loses its oldest requests rather than the newest frame; one on its way stays,
    // so that its answer finds it.
    while (entries_.size() >= Capacity || bytes_ + entry.body.size() > ByteCapacity) {
        // The first entry not in flight is the oldest that may go; when every entry is in flight
        // the loop stops and the queue passes its bounds rather than lose the target of an answer.
        const auto victim = std::find_if(entries_.begin(), entries_.end(), [](const Entry &e) { return !e.inFlight(); });
        if (victim == entries_.end())
            break;
        bytes_ -= victim->body.size();
        result.dropped.append(std::move(*victim));
        entries_.erase(victim);
    }
    // An id of 0 marks a fresh request; a given id is kept, and nextId_ moves past either one, so
    // pushing id 41 while nextId_ is 10 makes the next fresh id 42.
    if (entry.id == 0)
        entry.id = nextId_;
    nextId_ = std::max(nextId_, entry.id + 1);
    result.id = entry.id;
    bytes_ += entry.body.size();
    entries_.append(std::move(entry));
    return result;
}

void UploadQueue::insert(Entry entry)
{
    // The first entry whose id is not below the new one marks the insertion point, which keeps ids
    // ascending.
    const auto at = std::lower_bound(entries_.cbegin(), entries_.cend(), entry.id,
                                     [](const Entry &e, quint64 id) { return e.id < id; });
    nextId_ = std::max(nextId_, entry.id + 1);
    bytes_ += entry.body.size();
    entries_.insert(at - entries_.cbegin(), std::move(entry));
}

UploadQueue::PushResult UploadQueue::push(const QString &body)
{
    Entry entry;
    entry.body = body;
    return push(std::move(entry));
}

int UploadQueue::count() const
{
    return int(entries_.size());
}

qsizetype UploadQueue::bytes() const
{
    return bytes_;
}

const UploadQueue::Entry &UploadQueue::slot(int k) const
{
    // Slots count from 1, so slot 1 is the first and oldest entry.
    return entries_.at(k - 1);
}

const UploadQueue::Entry &UploadQueue::top() const
{
    return entries_.constLast();
}

// Entries are in id order: new ones get higher ids, read-back ones are put in their place.
qsizetype UploadQueue::indexOf(quint64 id) const
{
    const auto it = std::lower_bound(entries_.cbegin(), entries_.cend(), id,
                                     [](const Entry &e, quint64 wanted) { return e.id < wanted; });
    return it == entries_.cend() || it->id != id ? -1 : it - entries_.cbegin();
}

const UploadQueue::Entry *UploadQueue::find(quint64 id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? nullptr : &entries_.at(i);
}

bool UploadQueue::holdsIdsIn(quint64 from, quint64 to) const
{
    const auto it = std::lower_bound(entries_.cbegin(), entries_.cend(), from,
                                     [](const Entry &e, quint64 wanted) { return e.id < wanted; });
    // Only the first entry at or above `from` is checked: with ids 5 and 9, the range [6, 9) finds
    // 9, which is not below 9, so the answer is false.
    return it != entries_.cend() && it->id < to;
}

const UploadQueue::Entry *UploadQueue::oldest(const std::function<bool(const Entry &)> &matches) const
{
    const auto it = std::find_if(entries_.cbegin(), entries_.cend(), matches);
    return it == entries_.cend() ? nullptr : &*it;
}

bool UploadQueue::setBody(quint64 id, const QString &body)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    // The total moves by the difference in length: a 120-character body replacing one of 100 adds
    // 20.
    bytes_ += body.size() - entries_.at(i).body.size();
    entries_[i].body = body;
    return true;
}

bool UploadQueue::removeId(quint64 id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    bytes_ -= entries_.at(i).body.size();
    entries_.removeAt(i);
    return true;
}

const UploadQueue::Entry *UploadQueue::newestPending(UploadRoute route,
                                                     const std::function<bool(const Entry &)> &accepts) const
{
    // The walk starts at the newest end, so the latest pending request is the one picked.
    for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
        if (it->goesTo(route) && it->delivery(route) == Delivery::Pending && (!accepts || accepts(*it)))
            return &*it;
    }
    return nullptr;
}

bool UploadQueue::setDelivery(quint64 id, UploadRoute route, Delivery delivery)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    Entry &entry = entries_[i];
    (route == UploadRoute::Server ? entry.server : entry.team) = delivery;
    if (!entry.finished())
        return false;
    removeId(id);
    return true;
}

QString QueueFullLogText()
{
    return QStringLiteral("upload queue full (%1 requests): oldest request dropped")
        .arg(UploadQueue::Capacity);
}
