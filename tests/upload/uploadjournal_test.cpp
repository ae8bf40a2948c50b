#include "upload/uploadjournal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

UploadQueue::Entry Queued(quint64 id, const QString &norad, const QString &body)
{
    UploadQueue::Entry entry;
    entry.id = id;
    entry.noradId = norad;
    entry.body = body;
    entry.queuedAt = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999), QTimeZone::utc());
    return entry;
}

class UploadJournalTest : public ::testing::Test {
protected:
    QByteArray fileBytes() const
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString path = dir.filePath(UploadJournal::FileName);
};

// What was queued comes back with its id, NORAD number, queue time and body; what settled does not.
TEST_F(UploadJournalTest, QueuedRequestsComeBackAsTheyWere)
{
    {
        UploadJournal journal(path);
        EXPECT_TRUE(journal.load().entries.isEmpty());
        ASSERT_TRUE(journal.rewrite({}));
        journal.recordQueued(Queued(1, "43666", "noradID=43666&source=N0 CALL&frame=9C"));
        journal.recordQueued(Queued(2, "", "x=\u00e9 &+="));
        journal.recordQueued(Queued(3, "39446", "c=3"));
        journal.recordQueued(Queued(4, "11111", "d=4"));
        journal.recordSettled(1, Route::Team);
        journal.recordSettled(3, Route::Server);
        journal.recordLeft(4);
        EXPECT_TRUE(journal.takeProblem().isEmpty());
    } // no close step: what was recorded is in the file already

    const UploadJournal::Loaded loaded = UploadJournal(path).load();
    EXPECT_TRUE(loaded.problem.isEmpty()) << loaded.problem.toStdString();
    ASSERT_EQ(loaded.entries.size(), 3);
    const UploadQueue::Entry &first = loaded.entries[0];
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.noradId, "43666");
    EXPECT_EQ(first.body, "noradID=43666&source=N0 CALL&frame=9C");
    EXPECT_EQ(first.queuedAt, Queued(1, {}, {}).queuedAt);
    EXPECT_EQ(first.server, Delivery::Pending);
    EXPECT_EQ(first.team, Delivery::Done);
    EXPECT_EQ(loaded.entries[1].noradId, "");
    EXPECT_EQ(loaded.entries[1].body, "x=\u00e9 &+=");
    EXPECT_EQ(loaded.entries[2].server, Delivery::Done);
    EXPECT_EQ(loaded.entries[2].team, Delivery::Pending);
}

// A rewrite keeps only what it is given, with its settled routes, and appending goes on after it.
TEST_F(UploadJournalTest, RewriteKeepsTheLiveEntriesOnly)
{
    UploadJournal journal(path);
    ASSERT_TRUE(journal.rewrite({}));
    for (quint64 id = 1; id <= 50; ++id)
        journal.recordQueued(Queued(id, "43666", QStringLiteral("n=%1").arg(id)));
    UploadQueue::Entry kept = Queued(7, "43666", "n=7");
    kept.team = Delivery::GivenUp;
    ASSERT_TRUE(journal.rewrite({kept}));
    journal.recordQueued(Queued(51, "43666", "n=51"));

    const UploadJournal::Loaded loaded = UploadJournal(path).load();
    ASSERT_EQ(loaded.entries.size(), 2);
    EXPECT_EQ(loaded.entries[0].id, 7u);
    EXPECT_EQ(loaded.entries[0].team, Delivery::Done);
    EXPECT_EQ(loaded.entries[1].id, 51u);
    EXPECT_EQ(fileBytes().count('\n'), 3);
}

// Damaged lines (a changed byte, a stray line, a torn last line) give one problem line; the rest loads.
TEST_F(UploadJournalTest, DamagedRecordsAreSkippedWithOneLine)
{
    {
        UploadJournal journal(path);
        ASSERT_TRUE(journal.rewrite({}));
        for (quint64 id = 1; id <= 5; ++id)
            journal.recordQueued(Queued(id, "43666", QStringLiteral("n=%1").arg(id)));
    }
    QByteArray bytes = fileBytes();
    const qsizetype second = bytes.indexOf('\n') + 1;
    bytes[second + 12] = bytes[second + 12] == '9' ? '8' : '9'; // inside record 2
    bytes.append("garbage\n");
    bytes.append(bytes.mid(0, second - 8)); // a copy of record 1 torn before its end
    writeFile(bytes);

    const UploadJournal::Loaded loaded = UploadJournal(path).load();
    ASSERT_EQ(loaded.entries.size(), 4);
    for (const UploadQueue::Entry &entry : loaded.entries)
        EXPECT_NE(entry.id, 2u);
    EXPECT_TRUE(loaded.problem.contains("3 damaged record(s)")) << loaded.problem.toStdString();
    EXPECT_TRUE(loaded.problem.contains("line 2")) << loaded.problem.toStdString();
    EXPECT_TRUE(loaded.problem.contains("4 queued uploads restored")) << loaded.problem.toStdString();
}

TEST_F(UploadJournalTest, JournalThatCannotBeWrittenSaysSoOnceAndStaysOff)
{
    UploadJournal journal(dir.filePath("missing-folder/upload-queue.log"));
    EXPECT_FALSE(journal.rewrite({Queued(1, "43666", "a=1")}));
    EXPECT_FALSE(journal.working());
    journal.recordQueued(Queued(2, "43666", "a=2"));
    const QString problem = journal.takeProblem();
    EXPECT_TRUE(problem.contains("cannot be written")) << problem.toStdString();
    EXPECT_TRUE(journal.takeProblem().isEmpty());
}

} // namespace
