/*
 * Checks the bounded upload queue on its own. push appends a request with a rising id; once the
 * count or byte limit is reached, it drops the oldest entry that is not in flight and returns it.
 * insert places entries read back by id, and removeId and setDelivery find requests by id however
 * later pushes shifted their slots. Slots count from 1 at the oldest entry, and top is the newest.
 * Delivery is kept per route on each entry, and an entry leaves only when all of its routes have
 * settled.
 */
#include "upload/uploadqueue.h"

#include <gtest/gtest.h>

namespace {

// Bodies r1, r2, ... make it readable which push a slot holds.
QString Body(int n)
{
    return QStringLiteral("r%1").arg(n);
}

TEST(UploadQueue, NewestIsOnTopAndSlotsKeepArrivalOrder)
{
    UploadQueue queue;
    EXPECT_EQ(queue.count(), 0);
    // An empty drop list on each push shows that nothing is lost below Capacity.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(queue.push(Body(n)).dropped.isEmpty());
    ASSERT_EQ(queue.count(), 4);
    // Slot 1 holds the first push, so slot k holds the k-th body while nothing has been dropped or
    // removed.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(queue.slot(k).body, Body(k));
    EXPECT_EQ(queue.top().body, Body(4));
}

TEST(UploadQueue, FullQueueDropsTheOldestAndKeepsTheNewest)
{
    UploadQueue queue;
    for (int n = 1; n <= UploadQueue::Capacity; ++n)
        ASSERT_TRUE(queue.push(Body(n)).dropped.isEmpty());
    // Taken before the overflowing push, because slot 1 then moves on to the next-oldest request.
    const quint64 oldestId = queue.slot(1).id;

    // Push number Capacity + 1: r1 goes, r2 becomes slot 1, the count stays at Capacity, and the
    // returned id is the one now on top.
    const UploadQueue::PushResult pushed = queue.push(Body(3001));
    ASSERT_EQ(pushed.dropped.size(), 1);
    EXPECT_EQ(pushed.dropped[0].id, oldestId);
    EXPECT_EQ(queue.count(), UploadQueue::Capacity);
    EXPECT_EQ(queue.slot(1).body, Body(2));
    EXPECT_EQ(queue.top().body, Body(3001));
    EXPECT_EQ(queue.top().id, pushed.id);
    // removeId answers false for an id the queue no longer holds, here the dropped one.
    EXPECT_FALSE(queue.removeId(oldestId));
    EXPECT_FALSE(QueueFullLogText().isEmpty());

    // A request on its way is not dropped: its answer must find it.
    const quint64 sending = queue.slot(1).id;
    // With slot 1 in flight on the server route, the next push passes over it and drops slot 2
    // instead, so slot 1 keeps its id.
    queue.setDelivery(sending, UploadRoute::Server, Delivery::InFlight);
    const quint64 next = queue.slot(2).id;
    ASSERT_EQ(queue.push(Body(3002)).dropped.value(0).id, next);
    EXPECT_EQ(queue.slot(1).id, sending);
}

// Requests read back from disk go into their place by id, below the newer ones.
TEST(UploadQueue, ReadBackEntriesGoIntoTheirPlace)
{
    UploadQueue queue;
    // push keeps the ids set in these entries, so 10, 11 and 40 arrive as given; insert then
    // places 20, 5 and 30 among them by id rather than on top.
    for (quint64 id : {10, 11, 40}) {
        UploadQueue::Entry entry;
        entry.id = id;
        entry.body = Body(int(id));
        queue.push(entry);
    }
    for (quint64 id : {20, 5, 30}) {
        UploadQueue::Entry entry;
        entry.id = id;
        entry.body = Body(int(id));
        queue.insert(entry);
    }
    QList<quint64> ids;
    for (const UploadQueue::Entry &e : queue.entries())
        ids.append(e.id);
    EXPECT_EQ(ids, (QList<quint64>{5, 10, 11, 20, 30, 40}));
    EXPECT_EQ(queue.top().id, 40u);
    EXPECT_EQ(queue.find(20)->body, Body(20));
    EXPECT_EQ(queue.find(21), nullptr);
    // (12, 21) catches 20, but (12, 20) does not, so the upper bound of the range is exclusive.
    EXPECT_TRUE(queue.holdsIdsIn(12, 21));
    EXPECT_FALSE(queue.holdsIdsIn(12, 20));
    // The next push gets 41, one past the highest pushed id 40, not one past 30, the last
    // inserted.
    EXPECT_EQ(queue.push(Body(41)).id, 41u);
    // oldest returns the lowest-id entry that the predicate accepts: 5 and 10 fail e.id > 10, so
    // 11 is chosen.
    EXPECT_EQ(queue.oldest([](const UploadQueue::Entry &e) { return e.id > 10; })->id, 11u);
}

// The send cycle takes the top request, frames keep arriving, and it then removes what it sent.
TEST(UploadQueue, RemoveIdTakesTheSentRequestAfterPushesShiftedIt)
{
    UploadQueue queue;
    queue.push(Body(1));
    queue.push(Body(2));
    // The id is taken while r2 is on top; the two pushes after it move r2 off the top but keep it
    // in the queue.
    const quint64 sent = queue.top().id;
    queue.push(Body(3));
    queue.push(Body(4));

    // Removal by id finds r2 where it now stands and closes the gap, so r3 moves down to slot 2.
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

    // After the drop, slots 1 to 3000 hold r2 to r3001 and r3000 sits in slot 2999. Removing it by
    // id leaves r2999 in slot Capacity - 2 and r3001 still on top.
    EXPECT_TRUE(queue.removeId(sent));
    EXPECT_EQ(queue.count(), UploadQueue::Capacity - 1);
    EXPECT_EQ(queue.slot(UploadQueue::Capacity - 2).body, Body(2999));
    EXPECT_EQ(queue.top().body, Body(3001));
}

TEST(UploadQueue, BodySizeBoundsTheQueueToo)
{
    UploadQueue queue;
    // Four bodies, each a quarter of ByteCapacity, fill the byte limit while the count is only 4,
    // so even the small fifth push drops the oldest.
    const QString big(UploadQueue::ByteCapacity / 4, QChar(u'A'));
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(queue.push(big).dropped.isEmpty());
    const quint64 oldest = queue.slot(1).id;
    const QList<UploadQueue::Entry> dropped = queue.push(Body(5)).dropped;
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].id, oldest);
    EXPECT_EQ(queue.count(), 4);
    // bytes() sums the body lengths held: three big bodies plus the two characters of r5. Removing
    // the top takes r5's share back out.
    EXPECT_EQ(queue.bytes(), 3 * big.size() + Body(5).size());
    queue.removeId(queue.top().id);
    EXPECT_EQ(queue.bytes(), 3 * big.size());
}

// A non-empty teamUrl makes the entry pending on the team route as well as on the server route.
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

    // c is the newest request overall, but only b carries a team URL, so b is the newest pending
    // on the team route.
    EXPECT_EQ(queue.newestPending(UploadRoute::Server)->id, c);
    EXPECT_EQ(queue.newestPending(UploadRoute::Team)->id, b);
    // Setting c in flight does not remove it, so the call returns false, and it takes c out of the
    // pending search; the server route then finds b, and the predicate narrows the search to a.
    EXPECT_FALSE(queue.setDelivery(c, UploadRoute::Server, Delivery::InFlight));
    EXPECT_EQ(queue.newestPending(UploadRoute::Server)->id, b);
    const auto ofSatellite11111 = [](const UploadQueue::Entry &e) { return e.noradId == "11111"; };
    EXPECT_EQ(queue.newestPending(UploadRoute::Server, ofSatellite11111)->id, a);

    // Giving up on the team route settles that route but keeps b, because b's server route is
    // still open. Once that route is Done, setDelivery returns true as b leaves.
    EXPECT_FALSE(queue.setDelivery(b, UploadRoute::Team, Delivery::GivenUp));
    EXPECT_EQ(queue.newestPending(UploadRoute::Team), nullptr);
    EXPECT_TRUE(queue.setDelivery(b, UploadRoute::Server, Delivery::Done));
    EXPECT_TRUE(queue.setDelivery(c, UploadRoute::Server, Delivery::Done));
    ASSERT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.top().id, a);
    EXPECT_FALSE(queue.setDelivery(b, UploadRoute::Server, Delivery::Done)); // gone already

    // An id from the journal is kept, and new ids follow it.
    UploadQueue::Entry restored = EntryFor("33333");
    restored.id = 900;
    EXPECT_EQ(queue.push(restored).id, 900u);
    EXPECT_EQ(queue.push(Body(1)).id, 901u);
}

} // namespace
