#pragma once

#include <QList>
#include <QString>

// The requests waiting to be sent, in slots 1..count() in order of arrival; the newest (the next
// one sent) is in the top slot. Each entry has an id of its own, so the send cycle removes exactly
// the request it sent even when pushes or drops have shifted the slots in the meantime.
class UploadQueue {
public:
    static constexpr int Capacity = 3000;

    struct Entry {
        quint64 id = 0;
        QString body;
    };

    struct PushResult {
        quint64 id = 0;
        bool droppedOldest = false; // the queue was full, so slot 1 made room
    };

    PushResult push(const QString &body);
    int count() const; // BufferCount
    // Slot k, 1 <= k <= count().
    const Entry &slot(int k) const;
    const Entry &top() const;
    // Removes the entry with this id; false when it is no longer queued.
    bool removeId(quint64 id);

private:
    QList<Entry> entries_;
    quint64 nextId_ = 1;
};

// The event-log text for a request dropped to make room.
QString QueueFullLogText();
