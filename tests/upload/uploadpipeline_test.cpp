// The upload pipeline on its own, against a real HTTP server on loopback.
#include "upload/uploadpipeline.h"

#include "timeutil/clock.h"
#include "upload/uploadqueue.h"

#include "httptestserver.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

class UploadPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&pipeline, &UploadPipeline::notice, [this](const QString &n) { notices << n; });
        QObject::connect(&pipeline, &UploadPipeline::requestFinished, [this] { ++finished; });
        pipeline.setServerUrl(http.url(QStringLiteral("/submit")));
        pipeline.setParallel(1);
    }

    ManualClock clock{QDateTime(QDate(2022, 9, 19), QTime(12, 0), QTimeZone::utc())};
    HttpTestServer http;
    UploadPipeline pipeline{clock};
    QStringList notices;
    int finished = 0;
};

TEST_F(UploadPipelineTest, SendsEachRequestOnceAndCountsTheAnswers)
{
    http.queueReply(HttpTestReply::Status(201));
    http.queueReply(HttpTestReply::Status(400));
    pipeline.setSelectedNorad(QStringLiteral("25544"));
    pipeline.enqueue(QStringLiteral("noradID=25544&frame=01"));
    pipeline.enqueue(QStringLiteral("noradID=25544&frame=02"));
    EXPECT_EQ(pipeline.queued(), 2);
    pipeline.start();
    ASSERT_TRUE(WaitFor([&] { return pipeline.queued() == 0 && pipeline.counters().HttpPostFail == 1; }));

    const UploadCounters &c = pipeline.counters();
    EXPECT_EQ(c.HttpPosts, 2);
    EXPECT_EQ(c.HttpPostOk, 1);
    EXPECT_EQ(c.retries, 0);
    ASSERT_EQ(http.requests().size(), 2);
    QList<QByteArray> bodies{http.requests()[0].body, http.requests()[1].body};
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (QList<QByteArray>{"noradID=25544&frame=01", "noradID=25544&frame=02"}));
    EXPECT_GE(finished, 2);
    EXPECT_TRUE(pipeline.waitText().isEmpty());

    pipeline.resetCounters();
    EXPECT_EQ(pipeline.counters().HttpPosts, 0);
    EXPECT_EQ(pipeline.counters().HttpPostOk, 0);
}

// A request queued while a team's satellite is selected goes to the team's endpoint as well; one
// queued after another selection does not.
TEST_F(UploadPipelineTest, ATeamSatelliteGetsItsCopy)
{
    pipeline.setReportUrls({{QStringLiteral("43666"), http.url(QStringLiteral("/team?"))}});
    pipeline.setSelectedNorad(QStringLiteral("43666"));
    pipeline.enqueue(QStringLiteral("noradID=43666&frame=01"));
    pipeline.setSelectedNorad(QStringLiteral("25544"));
    pipeline.enqueue(QStringLiteral("noradID=25544&frame=02"));
    pipeline.start();
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 3 && pipeline.queued() == 0; }));
    RunEventsFor(100);
    QStringList targets;
    for (const RecordedRequest &r : http.requests())
        targets << QString::fromLatin1(r.target.left(5)) + u' ' + QString::fromLatin1(r.body.right(2));
    targets.sort();
    EXPECT_EQ(targets, (QStringList{"/subm 01", "/subm 02", "/team 01"}));
}

// A full queue drops its oldest request per new one: the first drop is told at once, later ones at
// most once a minute with their number.
TEST_F(UploadPipelineTest, AFullQueueIsToldOnceThenOnceAMinute)
{
    pipeline.setServerUrl(QString()); // nothing goes out
    for (int i = 0; i < UploadQueue::Capacity + 3; ++i)
        pipeline.enqueue(QStringLiteral("frame=%1").arg(i));
    EXPECT_EQ(pipeline.queued(), UploadQueue::Capacity);
    EXPECT_EQ(notices, QStringList{QueueFullLogText()});
    clock.advanceMs(61'000);
    pipeline.enqueue(QStringLiteral("frame=late"));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1], QueueFullLogText() + QStringLiteral("; 3 dropped since the last report"));
    EXPECT_EQ(pipeline.counters().HttpPosts, UploadQueue::Capacity + 4);
}

// Every drop is told: those after the last line a minute on without further drops, and the rest
// as the program ends; the lines add up to the count.
TEST_F(UploadPipelineTest, EveryDropIsToldTheLastOnesToo)
{
    pipeline.setServerUrl(QString());
    pipeline.start();
    const auto toldDrops = [&] {
        qint64 told = 0;
        for (const QString &n : notices) {
            const qsizetype at = n.indexOf(QStringLiteral("; "));
            told += at < 0 ? 1 : n.mid(at + 2).section(u' ', 0, 0).toLongLong();
        }
        return told;
    };
    for (int i = 0; i < UploadQueue::Capacity + 5; ++i)
        pipeline.enqueue(QStringLiteral("frame=%1").arg(i));
    ASSERT_EQ(notices.size(), 1);
    clock.advanceMs(60'000);
    ASSERT_TRUE(WaitFor([&] { return notices.size() == 2; }));
    EXPECT_EQ(toldDrops(), 5);
    for (int i = 0; i < 7; ++i)
        pipeline.enqueue(QStringLiteral("frame=more%1").arg(i));
    pipeline.tellUntoldDrops();
    EXPECT_EQ(pipeline.counters().dropped, 12);
    EXPECT_EQ(toldDrops(), 12) << notices.join('\n').toStdString();
    pipeline.tellUntoldDrops(); // nothing left to tell
    EXPECT_EQ(toldDrops(), 12);
}

} // namespace
