#include "kiss/soundmodem.h"

#include "kiss/kissclient.h"

#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

// Stand-in soundmodems that show they are alive by growing a file in their working directory; the
// stubborn one ignores terminate, so that only the kill after the grace period ends it.
const QString Heartbeat = QStringLiteral(R"(sh -c "while :; do echo x >> alive; sleep 0.02; done")");
const QString StubbornHeartbeat =
    QStringLiteral(R"(sh -c "trap '' TERM; while :; do echo x >> alive; sleep 0.02; done")");

class SoundmodemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&modem, &Soundmodem::notice, [this](const QString &n) { notices << n; });
        QObject::connect(&modem, &Soundmodem::ended, [this] { ++ends; });
    }

    qint64 heartbeats() const { return QFileInfo(station.file(QStringLiteral("alive"))).size(); }

    // Starts `command` and waits for the answer: whether it runs.
    bool start(const QString &command)
    {
        std::optional<bool> started;
        const auto c = QObject::connect(&modem, &Soundmodem::startFinished, [&](bool ok) { started = ok; });
        modem.start(command, station.path());
        WaitFor([&] { return started.has_value(); });
        QObject::disconnect(c);
        return started.value_or(false);
    }

    bool end()
    {
        const int before = ends;
        modem.end();
        return WaitFor([&] { return ends > before; });
    }

    TempStation station;
    Soundmodem modem;
    QStringList notices;
    int ends = 0;
};

TEST_F(SoundmodemTest, StartsTheCommandInTheWorkingDirectoryAndEndsEvenAStubbornOne)
{
    ASSERT_TRUE(start(StubbornHeartbeat)) << modem.errorText().toStdString();
    EXPECT_TRUE(modem.running());
    const qint64 pid = modem.pid();
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([this] { return heartbeats() > 0; }));

    ASSERT_TRUE(end());
    EXPECT_FALSE(modem.running());
    EXPECT_EQ(modem.pid(), 0);
    RunEventsFor(60); // a last beat may still be on its way
    const qint64 last = heartbeats();
    RunEventsFor(150);
    EXPECT_EQ(heartbeats(), last);

    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Soundmodem started (pid %1)").arg(pid)));
    EXPECT_EQ(notices[1], QStringLiteral("Soundmodem (pid %1) ended").arg(pid));
}

TEST_F(SoundmodemTest, AProgramThatCannotStartLeavesNoProcess)
{
    EXPECT_FALSE(start(QStringLiteral("/nonexistent/soundmodem --port 8100")));
    EXPECT_FALSE(modem.errorText().isEmpty());
    EXPECT_FALSE(modem.running());
    EXPECT_EQ(modem.pid(), 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Soundmodem could not be started: ")));

    EXPECT_FALSE(start(QStringLiteral("   ")));
    EXPECT_FALSE(modem.errorText().isEmpty());
}

TEST_F(SoundmodemTest, EndWithNothingRunningIsSilent)
{
    EXPECT_TRUE(end());
    EXPECT_TRUE(notices.isEmpty());

    ASSERT_TRUE(start(QStringLiteral(R"(sh -c "exit 3")")));
    ASSERT_TRUE(WaitFor([this] { return !modem.running(); }));
    EXPECT_EQ(modem.pid(), 0);
    notices.clear();
    EXPECT_TRUE(end());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SoundmodemTest, AChildThatExitsByItselfIsReported)
{
    ASSERT_TRUE(start(QStringLiteral(R"(sh -c "exit 3")")));
    ASSERT_TRUE(WaitFor([this] { return notices.size() == 2; }));
    EXPECT_TRUE(notices[1].endsWith(QStringLiteral("exited with code 3"))) << notices[1].toStdString();
}

TEST_F(SoundmodemTest, StartingAgainEndsThePreviousChildFirst)
{
    ASSERT_TRUE(start(Heartbeat));
    ASSERT_TRUE(WaitFor([this] { return heartbeats() > 0; }));
    const qint64 first = modem.pid();
    ASSERT_TRUE(start(QStringLiteral("sleep 30")));
    EXPECT_NE(modem.pid(), first);
    EXPECT_TRUE(notices.contains(QStringLiteral("Soundmodem (pid %1) ended").arg(first)));
    RunEventsFor(60);
    const qint64 last = heartbeats();
    RunEventsFor(150);
    EXPECT_EQ(heartbeats(), last);
}

// The largest pause between two events, counted from when watching began.
struct GapWatch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
    int count = 0;
    void start() { clock.start(); }
    void event()
    {
        const qint64 now = clock.elapsed();
        largest = std::max(largest, now - last);
        last = now;
        ++count;
    }
};

// A soundmodem that ignores terminate makes way for one that takes 3 s before it runs its
// program: meanwhile a timer keeps its pace and frames keep coming from a KISS server.
TEST_F(SoundmodemTest, ASlowStartAndAStubbornEndHoldNothingUp)
{
    QTcpServer kissServer;
    ASSERT_TRUE(kissServer.listen(QHostAddress::LocalHost, 0));
    KissClient client;
    client.setRemoteHost(QStringLiteral("127.0.0.1"));
    client.setRemotePort(kissServer.serverPort());
    client.connectToRemote();
    ASSERT_TRUE(WaitFor([&] { return kissServer.hasPendingConnections() && client.state() == KissState::Connected; }));
    QTcpSocket *peer = kissServer.nextPendingConnection();
    ASSERT_TRUE(start(StubbornHeartbeat));
    ASSERT_TRUE(WaitFor([this] { return heartbeats() > 0; })); // its trap is set

    GapWatch ticks;
    GapWatch frames;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ticks.event();
        peer->write(QByteArray::fromHex("C00041C0"));
    });
    QObject::connect(&client, &KissClient::frameReceived, [&] { frames.event(); });
    ticks.start();
    frames.start();
    ticker.start();

    std::optional<bool> started;
    QObject::connect(&modem, &Soundmodem::ended, [&] {
        QObject::connect(&modem, &Soundmodem::startFinished, [&](bool ok) { started = ok; });
        modem.start(QStringLiteral(R"(sh -c "sleep 3; exec sleep 30")"), station.path());
    });
    modem.end();
    constexpr int SlowStartMs = 3000;
    ASSERT_TRUE(WaitFor([&] { return started.has_value(); }, 2 * (Soundmodem::TerminateGraceMs + SlowStartMs)));
    EXPECT_GE(ticks.clock.elapsed(), Soundmodem::TerminateGraceMs * 9 / 10); // the stubborn one had its grace period
    RunEventsFor(500); // the slow one still sleeps
    EXPECT_TRUE(*started);
    EXPECT_TRUE(modem.running());
    // Waiting for either program on the event loop would hold it for the grace period at least.
    EXPECT_LT(ticks.largest, Soundmodem::TerminateGraceMs) << "ticks " << ticks.count;
    EXPECT_LT(frames.largest, Soundmodem::TerminateGraceMs) << "frames " << frames.count;
    EXPECT_GT(frames.count, 30);
}

} // namespace
