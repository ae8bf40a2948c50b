// Requests the server refuses for good: kept with the answer, bounded on disk, put back in the
// queue by --resend-refused and delivered once the cause is mended.
#include "upload/refusedrequests.h"

#include "sinkprocess.h"
#include "tempstation.h"
#include "timeutil/clock.h"
#include "upload/requestbody.h"
#include "upload/uploaddispatcher.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QTimer>

#include <functional>

namespace {

RefusedRequest Sample(int n)
{
    return {QDateTime(QDate(2022, 9, 19), QTime(12, 0), QTimeZone::utc()), 400,
            QStringLiteral("{\"noradID\": [\"A valid integer is required.\"]} 100% sure"), QStringLiteral("43666"),
            QStringLiteral("noradID=43666&frame=%1&note=a%2Bb").arg(n)};
}

TEST(RefusedRequests, ALineGivesBackTheRequestWithItsAnswer)
{
    const RefusedRequest r = Sample(7);
    const QByteArray line = RefusedLine(r);
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count(' '), 4);
    const auto back = RefusedFromLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->refusedAt, r.refusedAt);
    EXPECT_EQ(back->status, 400);
    EXPECT_EQ(back->reason, r.reason);
    EXPECT_EQ(back->noradId, r.noradId);
    EXPECT_EQ(back->body, r.body);
    EXPECT_FALSE(RefusedFromLine("2022-09-19T12:00:00Z 400 43666"));
    EXPECT_FALSE(RefusedFromLine("yesterday 400 43666 = body"));
}

// Past the bound the oldest go, counted; the newest stay readable.
TEST(RefusedRequests, KeepsWithinItsBoundDroppingTheOldest)
{
    TempStation dir;
    const qint64 cap = 16 * 1024;
    RefusedRequests kept(dir.path(), cap);
    kept.open();
    qint64 dropped = 0;
    const int written = 400;
    for (int n = 1; n <= written; ++n) {
        const qint64 d = kept.keep(Sample(n));
        ASSERT_GE(d, 0) << kept.problem().toStdString();
        dropped += d;
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(kept.count(), written - dropped);
    const RefusedRead read = ReadRefused(kept.folder());
    ASSERT_EQ(read.requests.size(), kept.count());
    EXPECT_EQ(read.requests.last().body, Sample(written).body);
    EXPECT_EQ(read.requests.first().body, Sample(int(dropped) + 1).body);
    qint64 bytes = 0;
    for (const QString &file : read.files)
        bytes += QFileInfo(file).size();
    EXPECT_LE(bytes, cap + RefusedLine(Sample(written)).size());

    RefusedRequests again(dir.path(), cap); // a later run counts what is there
    again.open();
    EXPECT_EQ(again.count(), kept.count());
}

// The strict sink refuses a request; it is kept with the reason, put back by --resend-refused and
// delivered once by the next run to a sink that takes it.
TEST(RefusedRequests, ARefusedRequestGoesAgainOnceAfterTheCauseIsMended)
{
    TempStation dir;
    SystemClock clock;
    const UploadFields fields{QStringLiteral("43666"), QStringLiteral("N0CALL"), QStringLiteral("13.40"),
                              QStringLiteral("52.52"), QStringLiteral("9C94A6")};
    const QString body = BuildRequestBody(fields, QStringLiteral("2022-09-19T12:00:00.000Z"));
    const auto run = [&](SinkProcess &sink, const std::function<bool(UploadDispatcher &)> &until) {
        DispatchSettings settings;
        settings.serverUrl = sink.url();
        UploadDispatcher d(clock, settings, RetryPolicy({50, 1000}));
        QStringList lines;
        QObject::connect(&d, &UploadDispatcher::eventLine, [&lines](const QString &l) { lines.append(l); });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &d, &UploadDispatcher::pump);
        tick.start(10);
        d.restore(dir.path());
        return std::pair{until(d), lines};
    };

    SinkProcess refusing(dir.file(QStringLiteral("refusing.jsonl")));
    ASSERT_TRUE(refusing.start({QStringLiteral("--status"), QStringLiteral("400")}));
    const auto [refused, refusedLines] = run(refusing, [&](UploadDispatcher &d) {
        d.enqueue(body, QStringLiteral("43666"));
        return WaitFor([&] { return d.queued() == 0 && !d.busy(); }) && d.refusedKept() == 1;
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refusing.records().size(), 1);
    EXPECT_TRUE(refusedLines.join('\n').contains(QStringLiteral("kept in upload-refused"))) << refusedLines.join('\n').toStdString();
    const RefusedRead kept = ReadRefused(dir.file(QStringLiteral("upload-refused")));
    ASSERT_EQ(kept.requests.size(), 1);
    EXPECT_EQ(kept.requests[0].status, 400);
    EXPECT_EQ(kept.requests[0].body, body);

    const ResendResult resent = ResendRefused(dir.path());
    EXPECT_TRUE(resent.ok);
    EXPECT_EQ(resent.resent, 1);
    EXPECT_TRUE(ReadRefused(dir.file(QStringLiteral("upload-refused"))).requests.isEmpty());
    EXPECT_EQ(ResendRefused(dir.path()).resent, 0); // nothing twice

    SinkProcess mended(dir.file(QStringLiteral("mended.jsonl")));
    ASSERT_TRUE(mended.start());
    const auto [delivered, deliveredLines] = run(mended, [&](UploadDispatcher &d) {
        return WaitFor([&] { return mended.records().size() == 1 && d.queued() == 0 && !d.busy(); });
    });
    ASSERT_TRUE(delivered) << deliveredLines.join('\n').toStdString();
    RunEventsFor(200);
    ASSERT_EQ(mended.records().size(), 1);
    EXPECT_EQ(mended.records()[0].value("status").toInt(), 201);
}

} // namespace
