#include "upload/uploadqueue.h"

#include <gtest/gtest.h>

namespace {

QString Body(int n)
{
    return QStringLiteral("r%1").arg(n);
}

TEST(UploadQueue, NewestIsOnTopAndSlotsKeepArrivalOrder)
{
    UploadQueue queue;
    EXPECT_EQ(queue.count(), 0);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(queue.push(Body(n)).dropped.isEmpty());
    ASSERT_EQ(queue.count(), 4);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(queue.slot(k).body, Body(k));
    EXPECT_EQ(queue.top().body, Body(4));
}

TEST(UploadQueue, FullQueueDropsTheOldestAndKeepsTheNewest)
{
    UploadQueue queue;
    for (int n = 1; n <= UploadQueue::Capacity; ++n)
        ASSERT_TRUE(queue.push(Body(n)).dropped.isEmpty());
    const quint64 oldestId = queue.slot(1).id;

    const UploadQueue::PushResult pushed = queue.push(Body(3001));
    EXPECT_EQ(pushed.dropped, QList<quint64>{oldestId});
    EXPECT_EQ(queue.count(), UploadQueue::Capacity);
    EXPECT_EQ(queue.slot(1).body, Body(2));
    EXPECT_EQ(queue.top().body, Body(3001));
    EXPECT_EQ(queue.top().id, pushed.id);
    EXPECT_FALSE(queue.removeId(oldestId));
    EXPECT_FALSE(QueueFullLogText().isEmpty());
}

// The send cycle takes the top request, frames keep arriving, and it then removes what it sent.
TEST(UploadQueue, RemoveIdTakesTheSentRequestAfterPushesShiftedIt)
{
    UploadQueue queue;
    queue.push(Body(1));
    queue.push(Body(2));
    const quint64 sent = queue.top().id;
    queue.push(Body(3));
    queue.push(Body(4));

    EXPECT_TRUE(queue.removeId(sent));
    ASSERT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.slot(1).body, Body(1));
    EXPECT_EQ(queue.slot(2).body, Body(3));
    EXPECT_EQ(queue.top().body, Body(4));
    EXPECT_FALSE(queue.removeId(sent));
}

TEST(UploadQueue, RemoveIdAfterADropShiftedEverySlot)
{
    UploadQueue queue;
    for (int n = 1; n <= UploadQueue::Capacity; ++n)
        queue.push(Body(n));
    const quint64 sent = queue.top().id; // slot 3000
    queue.push(Body(3001));              // drops r1, r3000 moves to slot 2999

    EXPECT_TRUE(queue.removeId(sent));
    EXPECT_EQ(queue.count(), UploadQueue::Capacity - 1);
    EXPECT_EQ(queue.slot(UploadQueue::Capacity - 2).body, Body(2999));
    EXPECT_EQ(queue.top().body, Body(3001));
}

TEST(UploadQueue, BodySizeBoundsTheQueueToo)
{
    UploadQueue queue;
    const QString big(UploadQueue::ByteCapacity / 4, QChar(u'A'));
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(queue.push(big).dropped.isEmpty());
    const quint64 oldest = queue.slot(1).id;
    EXPECT_EQ(queue.push(Body(5)).dropped, QList<quint64>{oldest});
    EXPECT_EQ(queue.count(), 4);
    EXPECT_EQ(queue.bytes(), 3 * big.size() + Body(5).size());
    queue.removeId(queue.top().id);
    EXPECT_EQ(queue.bytes(), 3 * big.size());
}

UploadQueue::Entry EntryFor(const QString &norad, const QString &teamUrl = {})
{
    UploadQueue::Entry entry;
    entry.body = "noradID=" + norad;
    entry.noradId = norad;
    entry.teamUrl = teamUrl;
    return entry;
}

// Each route takes the newest request still pending for it; the request leaves when every route
// it goes to has settled, in whichever order they answer.
TEST(UploadQueue, RoutesSettleOnTheirOwnAndTheEntryLeavesWhenAllHave)
{
    UploadQueue queue;
    const quint64 a = queue.push(EntryFor("11111")).id;
    const quint64 b = queue.push(EntryFor("43666", "http://team/")).id;
    const quint64 c = queue.push(EntryFor("22222")).id;

    EXPECT_EQ(queue.newestPending(Route::Server)->id, c);
    EXPECT_EQ(queue.newestPending(Route::Team)->id, b);
    EXPECT_FALSE(queue.setDelivery(c, Route::Server, Delivery::InFlight));
    EXPECT_EQ(queue.newestPending(Route::Server)->id, b);
    EXPECT_EQ(queue.newestPending(Route::Server, [](const UploadQueue::Entry &e) { return e.noradId == "11111"; })->id, a);

    EXPECT_FALSE(queue.setDelivery(b, Route::Team, Delivery::GivenUp));
    EXPECT_EQ(queue.newestPending(Route::Team), nullptr);
    EXPECT_TRUE(queue.setDelivery(b, Route::Server, Delivery::Done));
    EXPECT_TRUE(queue.setDelivery(c, Route::Server, Delivery::Done));
    ASSERT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.top().id, a);
    EXPECT_FALSE(queue.setDelivery(b, Route::Server, Delivery::Done)); // gone already

    // An id from the journal is kept, and new ids follow it.
    UploadQueue::Entry restored = EntryFor("33333");
    restored.id = 900;
    EXPECT_EQ(queue.push(restored).id, 900u);
    EXPECT_EQ(queue.push(Body(1)).id, 901u);
}

} // namespace
