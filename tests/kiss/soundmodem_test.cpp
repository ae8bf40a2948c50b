#include "kiss/soundmodem.h"

#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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
    }

    qint64 heartbeats() const { return QFileInfo(station.file(QStringLiteral("alive"))).size(); }

    TempStation station;
    Soundmodem modem;
    QStringList notices;
};

TEST_F(SoundmodemTest, StartsTheCommandInTheWorkingDirectoryAndEndsEvenAStubbornOne)
{
    ASSERT_TRUE(modem.start(StubbornHeartbeat, station.path())) << modem.errorText().toStdString();
    EXPECT_TRUE(modem.running());
    const qint64 pid = modem.pid();
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([this] { return heartbeats() > 0; }));

    modem.end();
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
    EXPECT_FALSE(modem.start(QStringLiteral("/nonexistent/soundmodem --port 8100"), station.path()));
    EXPECT_FALSE(modem.errorText().isEmpty());
    EXPECT_FALSE(modem.running());
    EXPECT_EQ(modem.pid(), 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Soundmodem could not be started: ")));

    EXPECT_FALSE(modem.start(QStringLiteral("   "), station.path()));
    EXPECT_FALSE(modem.errorText().isEmpty());
}

TEST_F(SoundmodemTest, EndWithNothingRunningIsSilent)
{
    modem.end();
    EXPECT_TRUE(notices.isEmpty());

    ASSERT_TRUE(modem.start(QStringLiteral(R"(sh -c "exit 3")"), station.path()));
    ASSERT_TRUE(WaitFor([this] { return !modem.running(); }));
    EXPECT_EQ(modem.pid(), 0);
    notices.clear();
    modem.end();
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SoundmodemTest, AChildThatExitsByItselfIsReported)
{
    ASSERT_TRUE(modem.start(QStringLiteral(R"(sh -c "exit 3")"), station.path()));
    ASSERT_TRUE(WaitFor([this] { return notices.size() == 2; }));
    EXPECT_TRUE(notices[1].endsWith(QStringLiteral("exited with code 3"))) << notices[1].toStdString();
}

TEST_F(SoundmodemTest, StartingAgainEndsThePreviousChildFirst)
{
    ASSERT_TRUE(modem.start(Heartbeat, station.path()));
    ASSERT_TRUE(WaitFor([this] { return heartbeats() > 0; }));
    const qint64 first = modem.pid();
    ASSERT_TRUE(modem.start(QStringLiteral("sleep 30"), station.path()));
    EXPECT_NE(modem.pid(), first);
    EXPECT_TRUE(notices.contains(QStringLiteral("Soundmodem (pid %1) ended").arg(first)));
    RunEventsFor(60);
    const qint64 last = heartbeats();
    RunEventsFor(150);
    EXPECT_EQ(heartbeats(), last);
}

} // namespace
