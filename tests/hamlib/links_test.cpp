// The rotator and radio links against Debian's rotctld and rigctld with their dummy models.
#include "common/retrypause.h"
#include "hamlib/riglink.h"
#include "hamlib/rotatorlink.h"

#include "hamlibdaemon.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>

namespace {

// What the daemon itself says, asked on a connection of its own.
QByteArray Ask(quint16 port, const QByteArray &line)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(line); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    WaitFor([&] { return answer.contains("RPRT"); }, 3000);
    return answer;
}

class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HamlibDaemon::Installed())
            GTEST_SKIP() << "rotctld/rigctld not installed (libhamlib-utils)";
    }

    void startDaemon(HamlibDaemon &daemon, DaemonLink &link)
    {
        daemon.start();
        ASSERT_TRUE(WaitFor([&] { return daemon.isListening(); }));
        link.setRemote(QStringLiteral("127.0.0.1"), daemon.port());
        link.setPollInterval(200);
        QObject::connect(&link, &DaemonLink::notice, [this](const QString &line) { notices << line; });
        QObject::connect(&link, &DaemonLink::sent, [this](const DaemonCommand &c) { sent << c.line().trimmed(); });
        link.start();
    }

    QStringList notices;
    QList<QByteArray> sent;
};

TEST_F(DaemonTest, RotatorTurnsToWhereItIsPointedAndReportsIt)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    RotatorLink link;
    startDaemon(daemon, link);
    ASSERT_TRUE(link.point({12.5, 6.25}));
    ASSERT_TRUE(WaitFor([&] { return link.commanded() == AzEl{12.5, 6.25}; }));
    // The dummy turns a few degrees a second: on its way first, there in the end.
    ASSERT_TRUE(WaitFor([&] { return link.position() == AzEl{12.5, 6.25}; }, 10000));
    EXPECT_TRUE(sent.contains("+P 12.50 6.25"));
    EXPECT_EQ(notices, QStringList{"Rotator " + link.remote() + ": connected"});
    EXPECT_EQ(link.errorCount(), 0);
}

// A value the daemon calls invalid: one line, counted, never sent again; the next one goes.
TEST_F(DaemonTest, InvalidValueIsLoggedOnceAndNotSentAgain)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    RotatorLink link;
    startDaemon(daemon, link);
    link.point({500, 0});  // beyond the dummy's limits
    ASSERT_TRUE(WaitFor([&] { return link.errorCount() == 1; }));
    RunEventsFor(1000);  // five readings later
    EXPECT_EQ(sent.count("+P 500.00 0.00"), 1);
    EXPECT_EQ(link.errorCount(), 1);
    // Hamlib before 4.6 calls it an invalid argument, 4.6 a limit exceeded.
    const QStringList refused = notices.filter("RPRT -");
    ASSERT_EQ(refused.size(), 1) << notices.join('\n').toStdString();
    EXPECT_TRUE(refused.front().contains("RPRT -1 (invalid argument)") || refused.front().contains("RPRT -21 (limit exceeded)"))
        << refused.front().toStdString();
    link.point({1, 1});
    EXPECT_TRUE(WaitFor([&] { return link.commanded() == AzEl{1, 1}; }));
}

// What the rotator can reach, as its daemon was started with, is asked before anything goes out,
// on every connection; a stop holds it where it is until it is pointed again.
TEST_F(DaemonTest, RotatorReachIsAskedFirstAndAStopHoldsIt)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    daemon.setExtraArguments({QStringLiteral("-C"), QStringLiteral("max_el=90,min_az=-90,max_az=400")});
    RotatorLink link;
    link.point({200, 40});
    startDaemon(daemon, link);
    ASSERT_TRUE(WaitFor([&] { return link.reach().has_value(); }));
    EXPECT_EQ(*link.reach(), (RotatorReach{-90, 400, 0, 90}));
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0], "+\\dump_state");
    EXPECT_EQ(sent[1], "+P 200.00 40.00");
    // Stopped on its way (the dummy turns a few degrees a second), it stays.
    ASSERT_TRUE(WaitFor([&] { return link.position() && link.position()->azimuth > 2; }, 5000));
    link.halt();
    ASSERT_TRUE(WaitFor([&] { return sent.contains("+S"); }));
    RunEventsFor(600);
    const AzEl stopped = *link.position();
    RunEventsFor(1000);
    EXPECT_EQ(link.position(), stopped);
    EXPECT_LT(stopped.azimuth, 200);
    EXPECT_EQ(notices, QStringList{"Rotator " + link.remote() + ": connected"});
}

TEST_F(DaemonTest, RadioTakesModeAndFrequencyAndReadsTheDialBack)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rig);
    RigLink link(QStringLiteral("Radio"));
    startDaemon(daemon, link);
    ASSERT_TRUE(link.setMode(QStringLiteral("FM"), 15000));
    ASSERT_TRUE(link.setFrequency(437'812'345));
    ASSERT_TRUE(WaitFor([&] { return link.frequency() == 437'812'345; }));
    EXPECT_EQ(link.commandedFrequency(), 437'812'345);
    // Mode first; the dial is read before it is set, so that a turn by the operator shows.
    EXPECT_EQ(sent.mid(sent.indexOf("+M FM 15000"), 4), (QList<QByteArray>{"+M FM 15000", "+f", "+F 437812345", "+f"}));
    EXPECT_TRUE(Ask(daemon.port(), "+m\n").contains("Mode: FM\nPassband: 15000"));
}

// Nothing that is not complete and in range ever goes out: the daemon would take the next line as
// its missing argument, or take an absurd frequency without complaint.
TEST_F(DaemonTest, RadioRefusesValuesOutOfRange)
{
    RigLink link(QStringLiteral("Radio"));
    for (qint64 hz : {qint64(-5), qint64(0), qint64(999), qint64(1'000'000'000'000)})
        EXPECT_FALSE(link.setFrequency(hz)) << hz;
    for (const char *mode : {"", "F M", "fm", "FM\n", "VERYLONGMODENAME"})
        EXPECT_FALSE(link.setMode(QString::fromLatin1(mode), 15000)) << mode;
    EXPECT_FALSE(link.setMode(QStringLiteral("FM"), -1));
    EXPECT_TRUE(link.setMode(QStringLiteral("PKTUSB"), 0));
    RotatorLink rotator;
    EXPECT_FALSE(rotator.point({std::nan(""), 0}));
    EXPECT_FALSE(rotator.point({0, INFINITY}));
}

// The daemon restarted: its state starts over, so the link connects again and sends the mode and
// the frequency again; the log says what happened, once.
TEST_F(DaemonTest, RestartedDaemonGetsModeAndFrequencyAgain)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rig);
    RigLink link(QStringLiteral("Radio"));
    startDaemon(daemon, link);
    link.setMode(QStringLiteral("USB"), 2400);
    link.setFrequency(145'900'000);
    ASSERT_TRUE(WaitFor([&] { return link.frequency() == 145'900'000; }));
    daemon.kill();
    ASSERT_TRUE(WaitFor([&] { return link.state() == DaemonState::Pausing; }));
    daemon.start();
    ASSERT_TRUE(WaitFor([&] { return daemon.isListening(); }));
    // Back after the pause running when the daemon came back (never longer than the longest),
    // without anyone asking; the settings go out again.
    ASSERT_TRUE(WaitFor([&] { return sent.count("+F 145900000") == 2 && link.frequency() == 145'900'000; },
                        LongestRetryPauseMs + DaemonClient::DeadlineMs));
    EXPECT_EQ(sent.count("+M USB 2400"), 2);
    EXPECT_TRUE(Ask(daemon.port(), "+m\n").contains("Mode: USB"));
    const QString prefix = "Radio " + link.remote() + ": ";
    EXPECT_EQ(notices, (QStringList{prefix + "connected", prefix + "closed by the daemon; connecting again",
                                    prefix + "connected"}));
}

// Closing: the park position and "q" go to a live daemon, which closes; a dead one costs nothing.
TEST_F(DaemonTest, CloseParksAndQuits)
{
    HamlibDaemon daemon(HamlibDaemon::Kind::Rotator);
    RotatorLink link;
    startDaemon(daemon, link);
    ASSERT_TRUE(WaitFor([&] { return link.isAnswering(); }));
    std::optional<bool> closedByDaemon;
    QObject::connect(&link, &DaemonLink::closed, [&](bool byDaemon) { closedByDaemon = byDaemon; });
    link.close(AzEl{3, 3});
    ASSERT_TRUE(WaitFor([&] { return closedByDaemon.has_value(); }, 2000));
    EXPECT_TRUE(*closedByDaemon);
    EXPECT_TRUE(WaitFor([&] { return Ask(daemon.port(), "+p\n").contains("Azimuth: 3.00"); }, 3000));

    RotatorLink dead;
    dead.setRemote(QStringLiteral("127.0.0.1"), daemon.port());
    daemon.kill();
    closedByDaemon.reset();
    QObject::connect(&dead, &DaemonLink::closed, [&](bool byDaemon) { closedByDaemon = byDaemon; });
    dead.close(AzEl{0, 0});
    // Closed in the event loop's next pass, before anything posted after the close: nothing was
    // sent and nothing waited for an answer.
    bool nextPassRan = false;
    QTimer::singleShot(0, [&] { nextPassRan = true; });
    std::optional<bool> closedBeforeNextPass;
    QObject::connect(&dead, &DaemonLink::closed, [&] { closedBeforeNextPass = !nextPassRan; });
    ASSERT_TRUE(WaitFor([&] { return closedByDaemon.has_value(); }, 1000));
    EXPECT_FALSE(*closedByDaemon);
    EXPECT_EQ(closedBeforeNextPass, true);
}

} // namespace
