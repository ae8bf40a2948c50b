#include "upload/uploaddispatcher.h"

#include "httptestserver.h"
#include "timeutil/clock.h"
#include "upload/uploadjournal.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

namespace {

constexpr int FirstPauseMs = 150;

QString Body(int n)
{
    return QStringLiteral("noradID=11111&frame=%1").arg(n);
}

QStringList BodiesOf(const QList<RecordedRequest> &requests)
{
    QStringList bodies;
    for (const RecordedRequest &r : requests)
        bodies.append(QString::fromUtf8(r.body));
    return bodies;
}

class UploadDispatcherTest : public ::testing::Test {
protected:
    // A dispatcher with short pauses, woken every 10 ms as the station's tick does.
    std::unique_ptr<UploadDispatcher> make(int parallel = 4, const QString &journal = {})
    {
        DispatchSettings settings;
        settings.serverUrl = server.url("/upload");
        settings.reportUrls.insert("43666", team.url("/receiver.php?"));
        settings.parallel = parallel;
        settings.timeoutMs = 2000;
        auto d = std::make_unique<UploadDispatcher>(clock, settings, RetryPolicy({FirstPauseMs, 1000}, [] { return 0.5; }));
        QObject::connect(d.get(), &UploadDispatcher::eventLine, [this](const QString &l) { lines.append(l); });
        QObject::connect(&tick, &QTimer::timeout, d.get(), &UploadDispatcher::pump);
        tick.start(10);
        if (!journal.isEmpty())
            d->restore(journal);
        return d;
    }

    static bool Drained(const UploadDispatcher &d) { return d.queued() == 0 && !d.busy(); }

    SystemClock clock;
    HttpTestServer server;
    HttpTestServer team;
    QTimer tick;
    QStringList lines;
};

TEST_F(UploadDispatcherTest, ServiceUnavailableIsSentAgainAfterThePause)
{
    server.queueReply(HttpTestReply::Status(503));
    server.setReply(HttpTestReply::Status(201));
    auto d = make();
    QElapsedTimer clock;
    clock.start();
    d->enqueue(Body(1), "11111");
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
    EXPECT_GE(clock.elapsed(), FirstPauseMs * 8 / 10);
    EXPECT_EQ(BodiesOf(server.requests()), QStringList({Body(1), Body(1)}));
    EXPECT_EQ(d->retried(), 1);
    EXPECT_TRUE(d->statusLines().value(0).contains("accepted 1, refused 0, retried 1, queued 0, last 201"))
        << d->statusLines().value(0).toStdString();
}

TEST_F(UploadDispatcherTest, RefusedRequestIsGivenUpWithOneLine)
{
    server.setReply(HttpTestReply::Status(400));
    auto d = make();
    d->enqueue(Body(1), "11111");
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
    RunEventsFor(FirstPauseMs * 2);
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("given up") && lines[0].contains("400")) << lines[0].toStdString();
}

// Transport failures of every kind are retried until the server takes the request, once.
TEST_F(UploadDispatcherTest, FailuresWithoutAnAnswerAreRetried)
{
    HttpTestReply retryLater = HttpTestReply::Status(429);
    retryLater.headers = {{"Retry-After", "1"}};
    for (const HttpTestReply &failure : {HttpTestReply::Cutting(HttpTestReply::Cut::MidAnswer),
                                         HttpTestReply::Cutting(HttpTestReply::Cut::BeforeAnswer), retryLater}) {
        HttpTestServer fresh;
        fresh.queueReply(failure);
        fresh.setReply(HttpTestReply::Status(201));
        server.stop();
        DispatchSettings settings;
        settings.serverUrl = fresh.url();
        UploadDispatcher d(clock, settings, RetryPolicy({20, 1000}));
        QElapsedTimer elapsed;
        elapsed.start();
        d.enqueue(Body(1), "11111");
        d.pump();
        ASSERT_TRUE(WaitFor([&] {
            d.pump();
            return Drained(d);
        }));
        EXPECT_EQ(fresh.requests().size(), 2);
        // Retry-After (1 s) outweighs the short back-off; a lower bound, which no load can break.
        if (failure.status == 429) {
            EXPECT_GE(elapsed.elapsed(), 1000);
        }
    }
}

// The outage is told once as it starts, with the error, and once as it ends, with what waits.
TEST_F(UploadDispatcherTest, OutageLosesNothingAndSendsNothingTwice)
{
    server.setReply(HttpTestReply::Status(201));
    auto d = make();
    for (int n = 1; n <= 10; ++n)
        d->enqueue(Body(n), "11111");
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
    server.stop();
    for (int n = 11; n <= 40; ++n) {
        d->enqueue(Body(n), "11111");
        RunEventsFor(5);
    }
    RunEventsFor(300);
    EXPECT_GT(d->retried(), 4);
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }, 8000));
    QStringList bodies = BodiesOf(server.requests());
    EXPECT_EQ(bodies.size(), 40);
    EXPECT_EQ(QSet<QString>(bodies.cbegin(), bodies.cend()).size(), 40);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    const QString url = server.url("/upload");
    // The first failure names the outage: a refused connection, or, when a post went out on a kept
    // connection just as the server stopped, that connection closing before the answer.
    EXPECT_TRUE(lines[0].startsWith("upload endpoint " + url + " unreachable (")
                && (lines[0].contains("refused") || lines[0].contains("connection closed before the answer")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("upload endpoint " + url + " takes requests again after "))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("; 29 queued for it")) << lines[1].toStdString(); // after the first one taken
}

// A day's outage in small: requests beyond what memory holds wait in the journal while the server
// refuses connections; when it is back every one of them is taken, once.
TEST_F(UploadDispatcherTest, TwentyThousandQueuedDuringAnOutageAllGoOutOnce)
{
    constexpr int Requests = 20000;
    QTemporaryDir dir;
    server.setReply(HttpTestReply::Status(201));
    server.stop();
    auto d = make(6, dir.path());
    for (int n = 1; n <= Requests; ++n) {
        ASSERT_EQ(d->enqueue(Body(n), "11111"), 0);
        if (n % 2000 == 0)
            RunEventsFor(1);
    }
    EXPECT_EQ(d->queued(), Requests);
    EXPECT_LE(d->queue().count(), UploadQueue::Capacity);
    RunEventsFor(100);
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }, 60000)) << d->queued();
    const QStringList bodies = BodiesOf(server.requests());
    EXPECT_EQ(bodies.size(), Requests);
    EXPECT_EQ(QSet<QString>(bodies.cbegin(), bodies.cend()).size(), Requests);
    EXPECT_EQ(bodies.first(), Body(Requests)) << "the newest first";
    EXPECT_LE(lines.size(), 2) << lines.join('\n').toStdString();
}

// Starting order is newest first: one at a time exactly, four at a time batch by batch.
TEST_F(UploadDispatcherTest, PostsStartNewestFirst)
{
    HttpTestReply slow = HttpTestReply::Status(201);
    slow.delayMs = 60;
    server.setReply(slow);
    for (const int parallel : {1, 4}) {
        const qsizetype before = server.requests().size();
        auto d = make(parallel);
        for (int n = 1; n <= 8; ++n)
            d->enqueue(Body(n), "11111");
        ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
        const QStringList bodies = BodiesOf(server.requests()).mid(before);
        ASSERT_EQ(bodies.size(), 8);
        if (parallel == 1) {
            EXPECT_EQ(bodies, QStringList({Body(8), Body(7), Body(6), Body(5), Body(4), Body(3), Body(2), Body(1)}));
        } else {
            EXPECT_EQ(QSet<QString>(bodies.cbegin(), bodies.cbegin() + 4), QSet<QString>({Body(5), Body(6), Body(7), Body(8)}));
        }
    }
}

// The team copy goes by the satellite the request was queued for and runs alongside the server's;
// a team endpoint in trouble holds its own requests only.
TEST_F(UploadDispatcherTest, TeamCopyByTheQueuedSatelliteAndOnItsOwnPause)
{
    server.setReply(HttpTestReply::Status(201));
    HttpTestReply busy = HttpTestReply::Status(503);
    busy.headers = {{"Retry-After", "1"}}; // long enough to look at the queue in between
    team.queueReply(busy);
    team.setReply(HttpTestReply::Status(200));
    auto d = make();
    d->enqueue("noradID=43666&n=1", "43666");
    d->enqueue("noradID=11111&n=2", "11111");
    // Both went to the server; the 43666 request waits for its team copy, paused for a second.
    ASSERT_TRUE(WaitFor([&] { return d->queue().count() == 1 && team.requests().size() == 1; }));
    RunEventsFor(200);
    ASSERT_EQ(d->queue().count(), 1);
    EXPECT_EQ(d->queue().top().noradId, "43666");
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
    EXPECT_EQ(BodiesOf(team.requests()), QStringList({"noradID=43666&n=1", "noradID=43666&n=1"}));
    EXPECT_EQ(server.requests().size(), 2);
    ASSERT_EQ(d->statusLines().size(), 2);
    EXPECT_TRUE(d->statusLines()[1].startsWith(team.url("/receiver.php?") + ": accepted 1, refused 0, retried 1"));
}

// Queued requests outlive the dispatcher with their team choice; one the server took before
// the end is not sent again.
TEST_F(UploadDispatcherTest, JournalCarriesTheQueueIntoTheNextRun)
{
    QTemporaryDir dir;
    const QString journal = dir.path();
    server.setReply(HttpTestReply::Status(201));
    {
        auto d = make(4, journal);
        d->enqueue(Body(1), "11111");
        ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
        server.stop();
        for (int n = 2; n <= 20; ++n)
            d->enqueue(Body(n), n == 20 ? "43666" : "11111");
        RunEventsFor(50);
    }
    ASSERT_TRUE(server.restart());
    lines.clear();
    auto d = make(4, journal);
    ASSERT_TRUE(WaitFor([&] { return lines.contains("19 queued upload(s) restored from upload-queue"); }))
        << lines.join('|').toStdString();
    ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
    const QStringList bodies = BodiesOf(server.requests());
    EXPECT_EQ(bodies.size(), 20);
    EXPECT_EQ(QSet<QString>(bodies.cbegin(), bodies.cend()).size(), 20);
    EXPECT_EQ(BodiesOf(team.requests()), QStringList({Body(20)}));
    // What settled leaves the disk too.
    const QDir folder(dir.filePath(UploadJournal::FolderName));
    EXPECT_TRUE(WaitFor([&] { return folder.entryList(QDir::Files).isEmpty(); })) << folder.entryList().join(' ').toStdString();
}

// A Retry-After longer than the setting allows is cut to it, and the wait is told once.
TEST_F(UploadDispatcherTest, RetryAfterIsCappedAndTheWaitTold)
{
    HttpTestReply busy = HttpTestReply::Status(503);
    busy.headers = {{"Retry-After", "3600"}};
    server.queueReply(busy);
    server.setReply(HttpTestReply::Status(201));
    DispatchSettings settings;
    settings.serverUrl = server.url("/upload");
    BackoffSettings backoff{FirstPauseMs, 1000, 300};
    UploadDispatcher d(clock, settings, RetryPolicy(backoff, [] { return 0.5; }));
    QObject::connect(&d, &UploadDispatcher::eventLine, [this](const QString &l) { lines.append(l); });
    QObject::connect(&tick, &QTimer::timeout, &d, &UploadDispatcher::pump);
    tick.start(10);
    d.enqueue(Body(1), "11111");
    ASSERT_TRUE(WaitFor([&] { return Drained(d); }));
    EXPECT_EQ(server.requests().size(), 2);
    const QStringList waits = lines.filter("asks to wait");
    ASSERT_EQ(waits.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(waits[0].contains("asks to wait 3600 s (Retry-After: 3600); its uploads wait 1 s, the most "
                                  "UPLOAD_RETRY_AFTER_MAX allows")) << waits[0].toStdString();
}

// A server out of reach is tried with one post at least every 30 s of the station's clock, however
// long the back-off has grown, so uploads resume within 30 s of its return.
TEST_F(UploadDispatcherTest, AnUnreachableServerIsProbedEveryThirtySeconds)
{
    ManualClock manual{QDateTime(QDate(2022, 9, 19), QTime(12, 0), QTimeZone::utc())};
    server.stop();
    DispatchSettings settings;
    settings.serverUrl = server.url("/upload");
    const qint64 longPause = 10 * UploadDispatcher::ProbeIntervalMs;
    UploadDispatcher d(manual, settings, RetryPolicy({longPause, longPause}, [] { return 0.5; }));
    QObject::connect(&d, &UploadDispatcher::eventLine, [this](const QString &l) { lines.append(l); });
    QObject::connect(&tick, &QTimer::timeout, &d, &UploadDispatcher::pump);
    tick.start(10);
    for (int n = 1; n <= 5; ++n)
        d.enqueue(Body(n), "11111");
    ASSERT_TRUE(WaitFor([&] { return d.retried() >= 1 && !d.busy(); }));
    RunEventsFor(100);
    const qint64 firstTries = d.retried();
    ASSERT_TRUE(lines.value(0).contains("tried at least every 30 s")) << lines.value(0).toStdString();

    // Short of 30 s nothing goes; at 30 s one post, which still finds nobody.
    manual.advanceMs(UploadDispatcher::ProbeIntervalMs - 1000);
    RunEventsFor(100);
    EXPECT_EQ(d.retried(), firstTries);
    manual.advanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return d.retried() == firstTries + 1 && !d.busy(); }));
    RunEventsFor(100);
    EXPECT_EQ(d.retried(), firstTries + 1);

    ASSERT_TRUE(server.restart());
    server.setReply(HttpTestReply::Status(201));
    RunEventsFor(100);
    EXPECT_TRUE(server.requests().isEmpty());
    manual.advanceMs(UploadDispatcher::ProbeIntervalMs);
    ASSERT_TRUE(WaitFor([&] { return Drained(d); }));
    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_TRUE(lines.last().contains("takes requests again")) << lines.last().toStdString();
}

// A 308 is followed, and the rest of the run posts to the new address; the operator is told once.
TEST_F(UploadDispatcherTest, APermanentMoveIsRememberedForTheRun)
{
    HttpTestReply moved = HttpTestReply::Status(308);
    moved.headers = {{"Location", server.url("/new").toUtf8()}};
    server.queueReply(moved);
    server.setReply(HttpTestReply::Status(201));
    auto d = make(1);
    for (int n = 1; n <= 3; ++n) {
        d->enqueue(Body(n), "11111");
        ASSERT_TRUE(WaitFor([&] { return Drained(*d); }));
    }
    QStringList targets;
    for (const RecordedRequest &r : server.requests())
        targets.append(QString::fromLatin1(r.target));
    EXPECT_EQ(targets, QStringList({"/upload", "/new", "/new", "/new"}));
    const QStringList told = lines.filter("moved for good");
    ASSERT_EQ(told.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(server.url("/new")) && told[0].contains("set SERVER to it")) << told[0].toStdString();
}

} // namespace
