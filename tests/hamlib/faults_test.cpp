// Daemons that misbehave in the ways a real one cannot be made to: the link gives up on a command
// within its deadline, connects again with growing pauses, logs one line per change, and the event
// loop never waits for it.
#include "common/retrypause.h"
#include "hamlib/riglink.h"
#include "hamlib/rotatorlink.h"

#include "fakedaemon.h"
#include "stallprobe.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>

#include <clocale>
#include <memory>

namespace {

using Fault = FakeDaemon::Fault;

// One link against one faulty daemon, with the times at which it sent and dropped. After two
// drops the daemon is well again.
struct Trial {
    Trial(const char *name, Fault fault, const QString &why) : name(name), fault(fault), why(why) {}

    const char *name;
    Fault fault;
    QString why;  // the drop's reason as the log gives it
    std::unique_ptr<FakeDaemon> daemon = std::make_unique<FakeDaemon>(fault);
    std::unique_ptr<RotatorLink> link = std::make_unique<RotatorLink>();
    QElapsedTimer clock;
    qint64 lastSentMs = -1;
    QList<qint64> answerWaitsMs;  // from a command to the drop it led to
    QStringList notices;

    void start()
    {
        clock.start();
        QObject::connect(link.get(), &DaemonLink::sent, [this] { lastSentMs = clock.elapsed(); });
        QObject::connect(link.get(), &DaemonLink::changed, [this] {
            if (link->state() == DaemonState::Pausing && lastSentMs >= 0) {
                answerWaitsMs << clock.elapsed() - lastSentMs;
                lastSentMs = -1;
                if (answerWaitsMs.size() == 2)
                    daemon->setFault(Fault::None);
            }
        });
        QObject::connect(link.get(), &DaemonLink::notice, [this](const QString &line) { notices << line; });
        link->setRemote(QStringLiteral("127.0.0.1"), daemon->port());
        link->setPollInterval(500);
        link->start();
        link->point({100, 10});
    }
};

TEST(DaemonFaults, TimeoutReconnectOneLinePerChangeAndNoStall)
{
    Trial trials[] = {
        {"silent", Fault::Silent, "no answer to \\dump_state within 3 s"},
        {"late", Fault::Late, "no answer to \\dump_state within 3 s"},
        {"half a line", Fault::HalfLine, "no answer to \\dump_state within 3 s"},
        {"garbage", Fault::Garbage, "unreadable answer: a byte 0x15 that no answer holds"},
        {"reset", Fault::Reset, ""},  // the system's words for a reset
    };
    StallProbe probe;
    for (Trial &t : trials)
        t.start();
    // Two rounds of each fault: a deadline, a pause of 1 s, a deadline again (the wait leaves room
    // for a loaded machine).
    constexpr int Deadline = DaemonClient::DeadlineMs;
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(std::begin(trials), std::end(trials),
                           [](const Trial &t) { return t.answerWaitsMs.size() >= 2; });
    }, 4 * Deadline + 2 * FirstRetryPauseMs));
    // Well again: after the pause (now 2 s) the link connects, says so once, and points.
    for (Trial &t : trials) {
        // Dropped at the first deadline, never after a second one.
        for (qint64 waited : t.answerWaitsMs)
            EXPECT_LT(waited, 2 * Deadline) << t.name;
        EXPECT_GE(t.daemon->connections, 2) << t.name;
        ASSERT_GE(t.notices.size(), 1) << t.name;
        if (!t.why.isEmpty()) {
            EXPECT_EQ(t.notices[0].toStdString(),
                      ("Rotator " + t.link->remote() + ": " + t.why + "; connecting again").toStdString());
        }
    }
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(std::begin(trials), std::end(trials),
                           [](const Trial &t) { return t.link->commanded() == AzEl{100, 10}; });
    }, 2 * Deadline));
    // One line for the fault, however often it came, and one for the recovery.
    for (Trial &t : trials) {
        ASSERT_EQ(t.notices.size(), 2) << t.name << ": " << t.notices.join(" | ").toStdString();
        EXPECT_EQ(t.notices.last().toStdString(), ("Rotator " + t.link->remote() + ": connected").toStdString());
    }
    // Nothing waited for a daemon on the event loop: that would hold it for a whole deadline.
    EXPECT_LT(probe.longestGapMs(), Deadline / 2);
}

// The pause before the next connection doubles up to 30 s while the daemon keeps failing.
TEST(DaemonFaults, PauseGrowsAndIsSetBackByAnAnswer)
{
    FakeDaemon daemon(Fault::Reset);
    RotatorLink link;
    QList<int> pauses;
    DaemonClient client;
    client.setRemote(QStringLiteral("127.0.0.1"), daemon.port());
    QObject::connect(&client, &DaemonClient::connected, [&] { client.send({"p", {}, "get_pos"}); });
    QObject::connect(&client, &DaemonClient::dropped, [&] { pauses << client.pauseMs(); });
    client.start();
    ASSERT_TRUE(WaitFor([&] { return pauses.size() == 3; }, 10000));
    EXPECT_EQ(pauses, (QList<int>{1000, 2000, 4000}));
    daemon.setFault(Fault::None);
    std::optional<DaemonReply> reply;
    QObject::connect(&client, &DaemonClient::answered, [&](const DaemonCommand &, const DaemonReply &r) { reply = r; });
    ASSERT_TRUE(WaitFor([&] { return reply.has_value(); }, 6000));
    EXPECT_EQ(client.pauseMs(), 0);
}

// While hurried (a pass is on) the pause stops growing at 2 s.
TEST(DaemonFaults, HurriedPauseStopsGrowingAtTwoSeconds)
{
    FakeDaemon daemon(Fault::Reset);
    DaemonClient client;
    QList<int> pauses;
    client.setRemote(QStringLiteral("127.0.0.1"), daemon.port());
    client.setHurried(true);
    QObject::connect(&client, &DaemonClient::connected, [&] { client.send({"p", {}, "get_pos"}); });
    QObject::connect(&client, &DaemonClient::dropped, [&] { pauses << client.pauseMs(); });
    client.start();
    ASSERT_TRUE(WaitFor([&] { return pauses.size() == 4; }, 12000));
    EXPECT_EQ(pauses, (QList<int>{1000, DaemonClient::HurriedPauseMs, DaemonClient::HurriedPauseMs,
                                  DaemonClient::HurriedPauseMs}));
}

// A radio that refuses everything (one that does not cover the band) through a whole pass of new
// frequencies: a line for each command that fails, not one per frequency, and one for each when
// the radio takes them again, with how often it refused. Only the last refused value is kept.
TEST(DaemonFaults, RefusalsOfAWholePassLeaveALinePerCommand)
{
    constexpr int PassSeconds = 14 * 60;
    FakeDaemon daemon(Fault::Refusing);
    RigLink radio(QStringLiteral("Radio"));
    QStringList notices;
    int frequencies = 0;
    QObject::connect(&radio, &DaemonLink::notice, [&](const QString &line) { notices << line; });
    QObject::connect(&radio, &DaemonLink::exchanged, [&](const DaemonCommand &command, const DaemonReply &) {
        if (command.name == "F" && frequencies < PassSeconds)
            radio.setFrequency(437'800'000 + 10 * ++frequencies);
    });
    radio.setRemote(QStringLiteral("127.0.0.1"), daemon.port());
    radio.setPollInterval(50);
    radio.start();
    radio.setFrequency(437'800'000);
    ASSERT_TRUE(WaitFor([&] { return frequencies == PassSeconds; }, 30000));
    const QString prefix = "Radio " + radio.remote() + ": ";
    ASSERT_EQ(notices.size(), 3) << notices.join(" | ").toStdString();
    EXPECT_EQ(notices[0], prefix + "connected");
    EXPECT_EQ(notices[1], prefix + "+f: RPRT -1 (invalid argument)");
    EXPECT_EQ(notices[2], prefix + "+F 437800000: RPRT -1 (invalid argument)");
    // The radio takes them again: one line each, with the count.
    EXPECT_EQ(daemon.received.count("+F 437808400"), 1);
    daemon.setFault(Fault::None);
    radio.setFrequency(437'900'000);
    ASSERT_TRUE(WaitFor([&] { return radio.frequency().has_value() && radio.commandedFrequency(); }, 5000));
    ASSERT_EQ(notices.size(), 5) << notices.join(" | ").toStdString();
    EXPECT_TRUE(notices.contains(prefix + QStringLiteral("+F works again after RPRT -1 (invalid argument) %1 times").arg(PassSeconds + 1)))
        << notices.join(" | ").toStdString();
    EXPECT_TRUE(notices.filter(prefix + "+f works again after RPRT -1 (invalid argument) ").size() == 1);
    EXPECT_GT(radio.errorCount(), 2 * PassSeconds);
}

// Numbers go out with a decimal point whatever the locale: "F 145,8e6" would tune to 145 Hz.
TEST(DaemonFaults, NumbersWithAPointUnderAGermanLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool systemLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));

    FakeDaemon daemon;
    RotatorLink rotator;
    RigLink radio(QStringLiteral("Radio"));
    for (DaemonLink *link : std::initializer_list<DaemonLink *>{&rotator, &radio}) {
        link->setRemote(QStringLiteral("127.0.0.1"), daemon.port());
        link->start();
    }
    rotator.point({180.25, 45.5});
    radio.setMode(QStringLiteral("FM"), 12500);
    radio.setFrequency(145'800'000);
    const bool sent = WaitFor([&] { return radio.commandedFrequency() && rotator.commanded(); });
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_TRUE(sent);
    EXPECT_TRUE(daemon.received.contains("+P 180.25 45.50"));
    EXPECT_TRUE(daemon.received.contains("+M FM 12500"));
    EXPECT_TRUE(daemon.received.contains("+F 145800000"));
    for (const QByteArray &line : daemon.received)
        EXPECT_FALSE(line.contains(',')) << line.constData();
    // A pass is a pass: without de_DE.UTF-8 installed only Qt's default locale was German, which
    // the test's record says.
    RecordProperty("c_locale_german", systemLocale ? "yes" : "not installed");
}

} // namespace
