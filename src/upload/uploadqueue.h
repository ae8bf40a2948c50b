#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Where a request goes: the telemetry server, and the team endpoint of its satellite when it has one.
enum class UploadRoute { Server, Team };

// How far a request has got with one route.
enum class Delivery { Pending, InFlight, Done, GivenUp };

// Nothing more will be tried on that route.
inline bool Settled(Delivery delivery)
{
    return delivery == Delivery::Done || delivery == Delivery::GivenUp;
}

// The requests waiting in memory to be sent, in slots 1..count() in order of arrival (by id); the
// newest is in the top slot and is sent first. Each entry carries what sending it later needs: its
// own id, its body, the NORAD number and team endpoint fixed when it was queued, the queue time and
// its state per route. An entry leaves when every route it goes to is done or given up. The queue
// is bounded by count and by body size; pushing into a full queue drops its oldest entries (with a
// journal, the backlog makes room first and keeps the rest on disk).
class UploadQueue {
public:
    static constexpr int Capacity = 3000;
    static constexpr qsizetype ByteCapacity = 8 * 1024 * 1024; // body characters

    struct Entry {
        quint64 id = 0;
        QString body;
        QString noradId;
        QDateTime queuedAt;
        QString teamUrl; // empty: no team endpoint takes a copy
        Delivery server = Delivery::Pending;
        Delivery team = Delivery::Pending;
        bool onDisk = false; // the journal holds it, so it may leave memory without being lost

        Delivery delivery(UploadRoute route) const { return route == UploadRoute::Server ? server : team; }
        bool goesTo(UploadRoute route) const { return route == UploadRoute::Server || !teamUrl.isEmpty(); }
        bool finished() const;
        bool inFlight() const { return server == Delivery::InFlight || team == Delivery::InFlight; }
    };

    struct PushResult {
        quint64 id = 0;
        QList<Entry> dropped; // oldest entries dropped to make room
    };

    // Queues an entry newer than all queued; an id of 0 gets the next free id, a given one (from the
    // journal) is kept.
    PushResult push(Entry entry);
    // Puts an older entry (read back from the journal) into its place by id; the caller makes room.
    void insert(Entry entry);
    PushResult push(const QString &body);
    int count() const; // BufferCount
    qsizetype bytes() const;
    // Slot k, 1 <= k <= count().
    const Entry &slot(int k) const;
    const Entry &top() const;
    const QList<Entry> &entries() const { return entries_; }
    // Gives the entry with this id another body; false when it is no longer queued.
    bool setBody(quint64 id, const QString &body);
    // Removes the entry with this id; false when it is no longer queued.
    bool removeId(quint64 id);
    bool contains(quint64 id) const { return indexOf(id) >= 0; }
    const Entry *find(quint64 id) const; // nullptr when it is not queued
    // Whether an entry with an id in [from, to) is queued.
    bool holdsIdsIn(quint64 from, quint64 to) const;
    // The oldest entry that `matches`, or nullptr.
    const Entry *oldest(const std::function<bool(const Entry &)> &matches) const;

    // The newest entry whose route is pending and that `accepts`, or nullptr.
    const Entry *newestPending(UploadRoute route, const std::function<bool(const Entry &)> &accepts = {}) const;
    // Sets the state of one route; returns true when that finished the entry, which then leaves.
    bool setDelivery(quint64 id, UploadRoute route, Delivery delivery);

private:
    qsizetype indexOf(quint64 id) const;

    QList<Entry> entries_;
    qsizetype bytes_ = 0;
    quint64 nextId_ = 1;
};

// The event-log text for a request dropped to make room.
QString QueueFullLogText();
