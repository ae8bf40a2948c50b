#include "upload/uploadbacklog.h"

#include "upload/uploadjournal.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

const QString TeamUrl = QStringLiteral("http://team.example/receiver.php?");

class UploadBacklogTest : public ::testing::Test {
protected:
    std::unique_ptr<UploadBacklog> make(qint64 capBytes = UploadBacklog::DefaultCapBytes, bool journal = true)
    {
        auto backlog = std::make_unique<UploadBacklog>(
            [](const QString &norad) { return norad == "43666" ? TeamUrl : QString(); },
            [this](const UploadQueue::Entry &e) {
                return (serverUp && e.server == Delivery::Pending) || (teamUp && !e.teamUrl.isEmpty() && e.team == Delivery::Pending);
            });
        QObject::connect(backlog.get(), &UploadBacklog::eventLine, [this](const QString &l) { lines.append(l); });
        backlog->setCapBytes(capBytes);
        if (journal)
            backlog->open(dir.path());
        return backlog;
    }

    static int Add(UploadBacklog &backlog, int n, const QString &norad = QStringLiteral("11111"))
    {
        UploadQueue::Entry entry;
        entry.body = QStringLiteral("noradID=%1&frame=%2").arg(norad).arg(n, 6, 10, QChar(u'0'));
        entry.noradId = norad;
        entry.queuedAt = QDateTime::currentDateTimeUtc();
        entry.teamUrl = norad == "43666" ? TeamUrl : QString();
        return backlog.add(entry);
    }

    // Settles `route` of every request in memory that still waits for it, as if each had been
    // sent and taken; returns their bodies.
    static QStringList SendAll(UploadBacklog &backlog, UploadRoute route)
    {
        QStringList sent;
        QList<quint64> ids;
        for (const UploadQueue::Entry &e : backlog.memory().entries()) {
            if (e.goesTo(route) && e.delivery(route) == Delivery::Pending) {
                ids.append(e.id);
                sent.append(e.body);
            }
        }
        for (const quint64 id : ids)
            backlog.settle(id, route, Delivery::Done);
        return sent;
    }

    // Sends until nothing waits for `route`, reading back as an endpoint would.
    static QStringList DrainAll(UploadBacklog &backlog, UploadRoute route)
    {
        const QString key = LaneKey(route, TeamUrl);
        QStringList sent;
        for (int round = 0; round < 1000 && backlog.pendingFor(key) > 0; ++round) {
            backlog.refill(key);
            sent += SendAll(backlog, route);
            backlog.tidy();
            if (round % 10 == 9)
                RunEventsFor(1); // the census of a restart goes on meanwhile
        }
        return sent;
    }

    QStringList segmentFiles() const { return QDir(dir.filePath(UploadJournal::FolderName)).entryList(QDir::Files); }

    QTemporaryDir dir;
    bool serverUp = false;
    bool teamUp = false;
    QStringList lines;
};

// During an outage memory keeps the newest requests and the older ones wait on disk; as memory
// drains they are read back, each once, and the segments they were in go.
TEST_F(UploadBacklogTest, MemoryHoldsTheNewestAndTheRestWaitsOnDisk)
{
    auto backlog = make();
    for (int n = 1; n <= 3500; ++n)
        ASSERT_EQ(Add(*backlog, n), 0);
    EXPECT_EQ(backlog->memory().count(), UploadQueue::Capacity);
    EXPECT_EQ(backlog->total(), 3500);
    EXPECT_EQ(backlog->pendingFor(QString()), 3500);
    EXPECT_TRUE(backlog->memory().slot(1).body.endsWith("000501"));
    EXPECT_TRUE(backlog->memory().top().body.endsWith("003500"));

    serverUp = true;
    backlog->refill(QString()); // memory holds enough for the server yet
    EXPECT_EQ(backlog->memory().count(), UploadQueue::Capacity);
    const QStringList sent = DrainAll(*backlog, UploadRoute::Server);
    EXPECT_EQ(sent.size(), 3500);
    EXPECT_EQ(QSet<QString>(sent.cbegin(), sent.cend()).size(), 3500);
    EXPECT_EQ(backlog->total(), 0);
    EXPECT_LE(segmentFiles().size(), 1) << "only the segment new requests go to stays";
    EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
}

// A restart takes over the journal: it is counted a segment at a time without holding up the
// caller, and every request that had not settled goes out once.
TEST_F(UploadBacklogTest, ARestartCountsTheJournalAndSendsEachRequestOnce)
{
    {
        auto first = make(512 * 1024); // small segments, many of them
        for (int n = 1; n <= 5000; ++n)
            Add(*first, n, n % 5 == 0 ? QStringLiteral("43666") : QStringLiteral("11111"));
        serverUp = true;
        SendAll(*first, UploadRoute::Server); // the newest 3000 went to the server
        ASSERT_EQ(first->pendingFor(QString()), 2000);
        ASSERT_EQ(first->pendingFor(TeamUrl), 1000);
    }
    ASSERT_GT(segmentFiles().size(), 5);
    // A line torn by a power cut at the end of the oldest segment.
    QFile oldest(dir.filePath(UploadJournal::FolderName) + u'/' + segmentFiles().first());
    ASSERT_TRUE(oldest.open(QIODevice::Append));
    oldest.write("1234 R 99");
    oldest.close();

    auto second = make(512 * 1024);
    EXPECT_EQ(second->total(), 0) << "counted later, not in open()";
    ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
    EXPECT_TRUE(lines[0].startsWith("upload-queue: 1 damaged record(s) skipped (first in line ")
                && lines[0].endsWith(oldest.fileName() + ")")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "2600 queued upload(s) restored from upload-queue");
    EXPECT_EQ(second->pendingFor(QString()), 2000);
    EXPECT_EQ(second->pendingFor(TeamUrl), 1000);

    teamUp = true;
    const QStringList toServer = DrainAll(*second, UploadRoute::Server);
    const QStringList toTeam = DrainAll(*second, UploadRoute::Team);
    EXPECT_EQ(toServer.size(), 2000);
    EXPECT_EQ(QSet<QString>(toServer.cbegin(), toServer.cend()).size(), 2000);
    for (const QString &body : toServer)
        EXPECT_LE(body.right(6).toInt(), 2000);
    EXPECT_EQ(toTeam.size(), 1000);
    EXPECT_EQ(QSet<QString>(toTeam.cbegin(), toTeam.cend()).size(), 1000);
    EXPECT_EQ(second->total(), 0);
    second->tidy();
    EXPECT_TRUE(segmentFiles().isEmpty()) << segmentFiles().join(' ').toStdString();
}

// A team endpoint that is down does not hold up the server: its requests make way in memory for
// those the server can take, and wait on disk until the team answers again.
TEST_F(UploadBacklogTest, AnEndpointThatIsDownDoesNotHoldUpTheOther)
{
    auto backlog = make();
    for (int n = 1; n <= 4000; ++n)
        Add(*backlog, n, QStringLiteral("43666"));
    serverUp = true;
    EXPECT_EQ(SendAll(*backlog, UploadRoute::Server).size(), 3000);
    // Memory is full of requests only the team, which is down, still needs.
    backlog->refill(QString());
    EXPECT_EQ(SendAll(*backlog, UploadRoute::Server).size(), 1000);
    EXPECT_EQ(backlog->pendingFor(QString()), 0);
    EXPECT_EQ(backlog->pendingFor(TeamUrl), 4000);
    EXPECT_LE(backlog->memory().count(), UploadQueue::Capacity);

    teamUp = true;
    const QStringList toTeam = DrainAll(*backlog, UploadRoute::Team);
    EXPECT_EQ(QSet<QString>(toTeam.cbegin(), toTeam.cend()).size(), 4000);
    EXPECT_EQ(backlog->total(), 0);
}

// Past the disk bound the oldest segment goes, requests and all, and they no longer count.
TEST_F(UploadBacklogTest, PastTheDiskBoundTheOldestAreDropped)
{
    constexpr qint64 Cap = 64 * 1024;
    auto backlog = make(Cap);
    int dropped = 0;
    for (int n = 1; n <= 2000; ++n)
        dropped += Add(*backlog, n);
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(backlog->total(), 2000 - dropped);
    EXPECT_LE(backlog->diskBytes(), Cap);
    EXPECT_GT(backlog->diskBytes(), Cap / 2);
    serverUp = true;
    const QStringList sent = DrainAll(*backlog, UploadRoute::Server);
    EXPECT_EQ(sent.size(), 2000 - dropped);
    for (const QString &body : sent)
        EXPECT_GT(body.right(6).toInt(), dropped) << "the oldest were dropped";
}

// Without a journal memory is all there is: a full queue drops its oldest request.
TEST_F(UploadBacklogTest, WithoutAJournalAFullQueueDropsItsOldest)
{
    auto backlog = make(UploadBacklog::DefaultCapBytes, false);
    for (int n = 1; n <= UploadQueue::Capacity; ++n)
        ASSERT_EQ(Add(*backlog, n), 0);
    EXPECT_EQ(Add(*backlog, UploadQueue::Capacity + 1), 1);
    EXPECT_EQ(backlog->total(), UploadQueue::Capacity);
    EXPECT_EQ(backlog->pendingFor(QString()), UploadQueue::Capacity);
    EXPECT_TRUE(backlog->memory().slot(1).body.endsWith("000002"));
    EXPECT_FALSE(backlog->onDisk());
}

} // namespace
