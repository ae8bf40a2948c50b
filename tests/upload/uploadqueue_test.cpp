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
        EXPECT_FALSE(queue.push(Body(n)).droppedOldest);
    ASSERT_EQ(queue.count(), 4);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(queue.slot(k).body, Body(k));
    EXPECT_EQ(queue.top().body, Body(4));
}

TEST(UploadQueue, FullQueueDropsTheOldestAndKeepsTheNewest)
{
    UploadQueue queue;
    for (int n = 1; n <= UploadQueue::Capacity; ++n)
        ASSERT_FALSE(queue.push(Body(n)).droppedOldest);
    const quint64 oldestId = queue.slot(1).id;

    const UploadQueue::PushResult pushed = queue.push(Body(3001));
    EXPECT_TRUE(pushed.droppedOldest);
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

} // namespace
