// tellwick --upload-log's core against the strict sink: a KISS log of 1,000 frames goes out with
// the recorded times; a second run sends nothing; a run ended halfway and run again loses nothing.
#include "app/logupload.h"

#include "kiss/kisslog.h"
#include "sinkprocess.h"
#include "tempstation.h"
#include "timeutil/clock.h"
#include "timeutil/timestamps.h"
#include "upload/requestbody.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace {

constexpr int Frames = 1000;
const QDateTime First(QDate(2022, 9, 19), QTime(12, 0), QTimeZone::utc());

QByteArray KissFrame(int number)
{
    return QByteArray::fromHex("C00086A240404040609C60868298986303F0") + "SEQ" + QByteArray::number(number).rightJustified(6, '0')
        + '\xC0';
}

class LogUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sink.start());
        QDir(dir.path()).mkpath(QStringLiteral("logs"));
        dir.write(QStringLiteral("conf.ini"), "MYCALL = DL1ABC\r\nQTH_LAT = 52.52\r\nQTH_LONG = 13.40\r\nSERVER = "
                                                  + sink.url().toUtf8() + "\r\nUPLOAD_BACKOFF_MS = 50\r\n");
        for (int n = 0; n < Frames; ++n) {
            const KissLogWrite write = AppendToKissLog(dir.file(QStringLiteral("logs/")), QStringLiteral("FUNCUBE-1"),
                                                       QStringLiteral("DL1ABC"), KissFrame(n), First.addMSecs(n * 1500));
            ASSERT_TRUE(write.error.isEmpty()) << write.error.toStdString();
            log = write.path;
        }
    }

    // Runs an upload of the log to its end, or until `enough` says to end it early.
    std::optional<std::pair<QString, bool>> run(const std::function<bool()> &enough = {})
    {
        auto upload = std::make_unique<LogUpload>(dir.path(), clock, LogUploadOptions{{log}, {}, QStringLiteral("39444")});
        std::optional<std::pair<QString, bool>> result;
        QObject::connect(upload.get(), &LogUpload::finished, [&result](const QString &s, bool complete) { result = {s, complete}; });
        const QString error = upload->start();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        if (enough) {
            EXPECT_TRUE(WaitFor([&] { return enough(); }, 60000));
            return std::nullopt; // destroyed halfway, as if killed
        }
        EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 60000));
        return result;
    }

    // The accepted posts: their frame numbers, each with how often it came.
    QHash<int, int> accepted() const
    {
        QHash<int, int> seen;
        for (const QJsonObject &record : sink.records()) {
            if (record.value("status").toInt() != 201)
                continue;
            const QJsonObject fields = record.value("fields").toObject();
            const QByteArray frame = QByteArray::fromHex(fields.value("frame").toString().toLatin1());
            const int number = frame.mid(frame.indexOf("SEQ") + 3, 6).toInt();
            seen[number] += 1;
            EXPECT_EQ(fields.value("timestamp").toString(), IsoTimestampOf(TimestampTextOf(First.addMSecs(number * 1500))));
        }
        return seen;
    }

    TempStation dir;
    SystemClock clock;
    SinkProcess sink{dir.file(QStringLiteral("sink.jsonl"))};
    QString log;
};

TEST_F(LogUploadTest, EveryFrameGoesOnceWithItsRecordedTime)
{
    const auto first = run();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->second);
    EXPECT_TRUE(first->first.startsWith(QStringLiteral("1000 frame(s) queued, 1000 accepted, 0 refused"))) << first->first.toStdString();
    const QHash<int, int> seen = accepted();
    EXPECT_EQ(seen.size(), Frames);
    EXPECT_EQ(sink.records().size(), Frames);
    EXPECT_EQ(dir.read(QStringLiteral("logs/FUNCUBE-1/2022-09-19_dl1abc_funcube-1.kss.uploaded")).trimmed(), "1000");

    const auto second = run();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->first.startsWith(QStringLiteral("0 frame(s) queued"))) << second->first.toStdString();
    RunEventsFor(200);
    EXPECT_EQ(sink.records().size(), Frames);
}

// Ended while sending: what was handed over waits in the backlog, and the next run sends it with
// nothing lost; only posts in flight at the end may arrive twice.
TEST_F(LogUploadTest, EndedHalfwayAndRunAgainEveryFrameArrives)
{
    run([&] { return sink.records().size() >= Frames / 2; });
    const auto again = run();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->second);
    const QHash<int, int> seen = accepted();
    EXPECT_EQ(seen.size(), Frames);
    EXPECT_LE(sink.records().size(), Frames + 4); // UPLOAD_PARALLEL's default: posts in flight
}

} // namespace
