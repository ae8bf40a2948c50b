// The KISS link on its own: soundmodem switches and the kept connection, against a real KISS
// server on loopback and real processes.
#include "kiss/kisslink.h"

#include "kiss/soundmodem.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

bool ProcessRuns(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

class KissLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = server.nextPendingConnection())
                peers.append(peer);
        });
        QObject::connect(&link, &KissLink::frameReceived, [this](const QByteArray &f) { frames << f; });
        QObject::connect(&link, &KissLink::notice, [this](const QString &n) { notices << n; });
        QObject::connect(&link, &KissLink::connectionLineLogged, [this](const QString &l) { lines << l; });
    }

    // Runs a switch to `command` serving KISS on the server's port; true once it is done.
    bool switchTo(const QString &command)
    {
        bool done = false;
        link.switchSoundmodem({command, QStringLiteral("127.0.0.1"), server.serverPort(), dir.path()},
                              [&done] { done = true; });
        return WaitFor([&] { return done; });
    }

    // The 1 s supervision, run `seconds` times in quick succession.
    void supervise(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            link.supervise(true);
            RunEventsFor(30);
        }
    }

    TempStation dir;
    QTcpServer server;
    QList<QTcpSocket *> peers;
    KissLink link;
    QList<QByteArray> frames;
    QStringList notices;
    QStringList lines;
};

TEST_F(KissLinkTest, ASwitchEndsTheOldSoundmodemStartsTheNewAndConnectsToItsPort)
{
    ASSERT_TRUE(switchTo(QStringLiteral("sleep 30")));
    const qint64 first = link.soundmodemPid();
    EXPECT_TRUE(ProcessRuns(first));
    EXPECT_EQ(link.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(link.port(), server.serverPort());
    EXPECT_EQ(link.clientPort(), server.serverPort());
    ASSERT_TRUE(WaitFor([&] { return peers.size() == 1 && link.state() == KissState::Connected; }));
    peers[0]->write(QByteArray::fromHex("C00041C0"));
    ASSERT_TRUE(WaitFor([&] { return frames.size() == 1; }));

    ASSERT_TRUE(switchTo(QStringLiteral("sleep 31")));
    EXPECT_FALSE(ProcessRuns(first));
    EXPECT_TRUE(ProcessRuns(link.soundmodemPid()));
    EXPECT_TRUE(notices.contains(QStringLiteral("Soundmodem (pid %1) ended").arg(first)));
    ASSERT_TRUE(WaitFor([&] { return peers.size() == 2 && link.state() == KissState::Connected; }));

    link.shutDown();
    EXPECT_EQ(link.soundmodemPid(), 0);
    EXPECT_EQ(link.state(), KissState::Closed);
}

// The program's close: a soundmodem that ignores terminate gets its grace time from the event loop,
// `ended` runs once it is gone, and a switch asked for meanwhile starts nothing.
TEST_F(KissLinkTest, ClosingEndsTheSoundmodemFromTheEventLoopAndSwitchesNoMore)
{
    ASSERT_TRUE(switchTo(QStringLiteral(R"(sh -c "trap '' TERM; while :; do sleep 0.02; done")")));
    const qint64 stubborn = link.soundmodemPid();
    ASSERT_TRUE(ProcessRuns(stubborn));
    RunEventsFor(200); // its trap is set

    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    std::optional<int> ticksAtEnd;
    link.shutDown([&] { ticksAtEnd = ticks; });
    EXPECT_FALSE(ticksAtEnd) << "the close returns at once";
    EXPECT_EQ(link.state(), KissState::Closed);
    bool switched = false;
    link.switchSoundmodem({QStringLiteral("sleep 31"), QStringLiteral("127.0.0.1"), server.serverPort(), dir.path()},
                          [&switched] { switched = true; });

    ASSERT_TRUE(WaitFor([&] { return ticksAtEnd.has_value(); }, 4 * (Soundmodem::TerminateGraceMs + Soundmodem::KillTimeoutMs)));
    EXPECT_GT(*ticksAtEnd, 0) << "the event loop ran while the soundmodem had its grace time";
    EXPECT_FALSE(ProcessRuns(stubborn));
    EXPECT_TRUE(notices.contains(QStringLiteral("Soundmodem (pid %1) ended").arg(stubborn)));
    RunEventsFor(3 * KissLink::SwitchPauseMs);
    EXPECT_FALSE(switched);
    EXPECT_EQ(link.soundmodemPid(), 0);
}

// A program that cannot be started leaves the switch going: the remote is taken and connected.
TEST_F(KissLinkTest, ASoundmodemThatCannotStartStillLeadsToItsPort)
{
    ASSERT_TRUE(switchTo(QStringLiteral("/nonexistent/soundmodem")));
    EXPECT_EQ(link.soundmodemPid(), 0);
    EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Soundmodem could not be started: ")));
    ASSERT_TRUE(WaitFor([&] { return link.state() == KissState::Connected; }));
}

// Kept connected, a connection the soundmodem closed is made again; a refused one is tried again
// after pauses, and only the changes of the connection line are logged.
TEST_F(KissLinkTest, AKeptConnectionComesBackAndOnlyChangesAreLogged)
{
    link.setRemote(QStringLiteral("127.0.0.1"), server.serverPort());
    link.setKeepConnected(true);
    ASSERT_TRUE(WaitFor([&] { return link.state() == KissState::Connected && peers.size() == 1; }));
    supervise(2);
    const QString address = QStringLiteral("127.0.0.1:%1 -> ").arg(server.serverPort());
    EXPECT_EQ(lines, QStringList{address + QStringLiteral("Connected")});

    peers[0]->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return link.state() == KissState::PeerClosing; }));
    supervise(1);
    ASSERT_TRUE(WaitFor([&] { return peers.size() == 2 && link.state() == KissState::Connected; }));

    // The soundmodem goes away: the tries after pauses are not logged one by one.
    const quint16 port = server.serverPort();
    server.close();
    peers[1]->disconnectFromHost();
    supervise(8);
    const qsizetype logged = lines.size();
    supervise(8);
    EXPECT_EQ(lines.size(), logged);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    supervise(20);
    ASSERT_TRUE(WaitFor([&] { return link.state() == KissState::Connected; }));
    EXPECT_EQ(peers.size(), 3);
}

} // namespace
