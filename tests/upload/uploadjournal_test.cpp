#include "upload/uploadjournal.h"

#include <gtest/gtest.h>

#include <QDir>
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

QList<UploadQueue::Entry> EntriesOf(const JournalContents &contents)
{
    QList<UploadQueue::Entry> entries;
    for (const StoredRequest &request : contents.requests) {
        if (const auto entry = EntryOf(request); entry && !request.left)
            entries.append(*entry);
    }
    return entries;
}

class UploadJournalTest : public ::testing::Test {
protected:
    QByteArray fileBytes(const QString &path) const
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    void writeFile(const QString &path, const QByteArray &bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString folder() const { return dir.filePath(UploadJournal::FolderName); }

    QTemporaryDir dir;
};

// What was queued comes back with its id, NORAD number, queue time and body, whatever the body
// holds; what settled is marked, what left is marked gone.
TEST_F(UploadJournalTest, QueuedRequestsComeBackAsTheyWere)
{
    const QString awkward = QStringLiteral("x=\u00e9 &+=%25 100%\r\nnext line\t\u007f end ");
    {
        UploadJournal journal(dir.path());
        ASSERT_TRUE(journal.open(1 << 20));
        EXPECT_EQ(journal.nextId(), 1u);
        journal.append(Queued(1, "43666", "noradID=43666&source=N0 CALL&frame=9C"));
        journal.append(Queued(2, "", awkward));
        journal.append(Queued(3, "39446", "c=3"));
        journal.append(Queued(4, "11111", "d=4"));
        journal.settle(1, 'T');
        journal.settle(3, 'S');
        journal.settle(4, 'A');
        EXPECT_TRUE(journal.takeProblem().isEmpty());
    } // no close step: what was recorded is in the file already

    UploadJournal again(dir.path());
    ASSERT_TRUE(again.open(1 << 20));
    EXPECT_EQ(again.nextId(), 5u);
    ASSERT_EQ(again.segments().size(), 1);
    EXPECT_EQ(again.segments()[0].path, QDir(folder()).filePath("000000000001.log"));
    const JournalContents contents = again.read(0);
    EXPECT_EQ(contents.damaged, 0);
    const QList<UploadQueue::Entry> entries = EntriesOf(contents);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].id, 1u);
    EXPECT_EQ(entries[0].noradId, "43666");
    EXPECT_EQ(entries[0].body, "noradID=43666&source=N0 CALL&frame=9C");
    EXPECT_EQ(entries[0].queuedAt, Queued(1, {}, {}).queuedAt);
    EXPECT_EQ(entries[0].server, Delivery::Pending);
    EXPECT_EQ(entries[0].team, Delivery::Done);
    EXPECT_TRUE(entries[0].onDisk);
    EXPECT_EQ(entries[1].noradId, "");
    EXPECT_EQ(entries[1].body, awkward);
    EXPECT_EQ(entries[2].server, Delivery::Done);
    EXPECT_EQ(entries[2].team, Delivery::Pending);
    EXPECT_EQ(fileBytes(again.segments()[0].path).count('\n'), 7);
}

// New requests fill a segment to its size and go on in the next; a settled line goes beside its
// request, so a segment read alone tells all about its own requests and can be deleted alone.
TEST_F(UploadJournalTest, SegmentsHoldTheirRequestsAndWhatSettledThem)
{
    UploadJournal journal(dir.path());
    ASSERT_TRUE(journal.open(400));
    for (quint64 id = 1; id <= 20; ++id)
        ASSERT_TRUE(journal.append(Queued(id, "43666", QStringLiteral("frame=%1").arg(id).repeated(4))));
    ASSERT_GE(journal.segments().size(), 3);
    const qsizetype second = journal.segmentOf(journal.segments()[1].firstId);
    EXPECT_EQ(second, 1);
    const quint64 firstOfSecond = journal.segments()[1].firstId;
    EXPECT_EQ(journal.segmentOf(firstOfSecond - 1), 0);
    EXPECT_EQ(journal.endOf(0), firstOfSecond);
    EXPECT_EQ(journal.endOf(journal.segments().size() - 1), 21u);
    EXPECT_FALSE(journal.isCurrent(0));

    journal.settle(1, 'A');              // into the first segment, whichever is newest
    journal.settle(firstOfSecond, 'S');  // into the second
    EXPECT_TRUE(journal.read(0).requests[0].left);
    EXPECT_TRUE(journal.read(1).requests[0].serverSettled);
    EXPECT_FALSE(journal.read(1).requests[0].left);

    const qint64 before = journal.bytes();
    const QString firstPath = journal.segments()[0].path;
    const qint64 firstBytes = journal.segments()[0].bytes;
    EXPECT_EQ(firstBytes, QFile(firstPath).size());
    journal.remove(0);
    EXPECT_FALSE(QFile::exists(firstPath));
    EXPECT_EQ(journal.bytes(), before - firstBytes);
    EXPECT_EQ(journal.segmentOf(1), -1);
    journal.settle(1, 'A'); // its segment is gone: nothing to write, nothing made again
    EXPECT_FALSE(QFile::exists(firstPath));

    // The next run goes on after the highest id, in a segment of its own.
    UploadJournal next(dir.path());
    ASSERT_TRUE(next.open(400));
    EXPECT_EQ(next.nextId(), 21u);
    const qsizetype segments = next.segments().size();
    next.append(Queued(21, "43666", "n=21"));
    EXPECT_EQ(next.segments().size(), segments + 1);
    EXPECT_EQ(next.segments().last().firstId, 21u);
    EXPECT_TRUE(next.isCurrent(segments));
}

// Damaged lines (a changed byte, a stray line, a torn last line) are counted and skipped, the first
// one named; the rest reads. A settled line goes on the next line after a torn one.
TEST_F(UploadJournalTest, DamagedRecordsAreSkipped)
{
    QString path;
    {
        UploadJournal journal(dir.path());
        ASSERT_TRUE(journal.open(1 << 20));
        for (quint64 id = 1; id <= 5; ++id)
            journal.append(Queued(id, "43666", QStringLiteral("n=%1").arg(id)));
        path = journal.segments()[0].path;
    }
    QByteArray bytes = fileBytes(path);
    const qsizetype second = bytes.indexOf('\n') + 1;
    bytes[second + 12] = bytes[second + 12] == '9' ? '8' : '9'; // inside record 2
    bytes.append("garbage\n");
    bytes.append(bytes.mid(0, second - 8)); // a copy of record 1 torn before its end
    writeFile(path, bytes);

    JournalContents contents = ReadJournal(fileBytes(path));
    EXPECT_EQ(contents.damaged, 3);
    EXPECT_EQ(contents.firstDamagedLine, 2);
    ASSERT_EQ(contents.requests.size(), 4);
    for (const StoredRequest &request : contents.requests)
        EXPECT_NE(request.id, 2u);

    UploadJournal journal(dir.path());
    ASSERT_TRUE(journal.open(1 << 20));
    journal.settle(3, 'A');
    contents = journal.read(0);
    EXPECT_EQ(contents.damaged, 3);
    EXPECT_TRUE(contents.requests[1].left) << "request 3 settled after the torn line";
}

// The single file of earlier versions, with bodies in base64, is the oldest segment; ids go on
// after it and it is deleted like any segment.
TEST_F(UploadJournalTest, TheOldSingleFileIsReadAsTheOldestSegment)
{
    const QByteArray payload = "Q 41 43666 2026-03-01T23:59:59.999Z " + QByteArray("noradID=43666&frame=C0").toBase64();
    const QByteArray settled = "D 40 A";
    const auto line = [](const QByteArray &p) {
        return QByteArray::number(qChecksum(p), 16).rightJustified(4, '0') + ' ' + p + '\n';
    };
    const QString old = dir.filePath(UploadJournal::OldFileName);
    writeFile(old, line(settled) + line(payload));

    UploadJournal journal(dir.path());
    ASSERT_TRUE(journal.open(1 << 20));
    EXPECT_EQ(journal.nextId(), 42u);
    ASSERT_EQ(journal.segments().size(), 1);
    EXPECT_EQ(journal.segments()[0].path, old);
    const QList<UploadQueue::Entry> entries = EntriesOf(journal.read(0));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, 41u);
    EXPECT_EQ(entries[0].body, "noradID=43666&frame=C0");
    journal.append(Queued(42, "43666", "n=42"));
    EXPECT_EQ(journal.segmentOf(41), 0);
    EXPECT_EQ(journal.segmentOf(42), 1);
    journal.remove(0);
    EXPECT_FALSE(QFile::exists(old));
}

TEST(JournalChecksum, IsTheChecksumOfEarlierJournals)
{
    for (const QByteArray &data : {QByteArray(), QByteArray("D 40 A"), QByteArray("123456789"), QByteArray(300, '\xE9')})
        EXPECT_EQ(JournalChecksum(data), qChecksum(data)) << data.toStdString();
    EXPECT_EQ(JournalChecksum("123456789"), 0x906E); // CRC-16/X-25 check value
}

// A segment started but never written to (a crash between the two) is removed, not reused.
TEST_F(UploadJournalTest, AnEmptyNewestSegmentIsRemoved)
{
    {
        UploadJournal journal(dir.path());
        ASSERT_TRUE(journal.open(1 << 20));
        journal.append(Queued(1, "43666", "n=1"));
    }
    writeFile(QDir(folder()).filePath("000000000002.log"), {});
    UploadJournal journal(dir.path());
    ASSERT_TRUE(journal.open(1 << 20));
    EXPECT_EQ(journal.segments().size(), 1);
    EXPECT_EQ(journal.nextId(), 2u);
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("000000000002.log")));
}

TEST_F(UploadJournalTest, JournalThatCannotBeWrittenSaysSoOnceAndStaysOff)
{
    writeFile(dir.filePath("file"), "not a folder");
    UploadJournal journal(dir.filePath("file"));
    EXPECT_FALSE(journal.open(1 << 20));
    EXPECT_FALSE(journal.working());
    const QString problem = journal.takeProblem();
    EXPECT_TRUE(problem.contains("cannot be written")) << problem.toStdString();
    EXPECT_TRUE(journal.takeProblem().isEmpty());
}

} // namespace
