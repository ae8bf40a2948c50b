/*
 * Tests the KISS log writer: the timestamp frame written before each logged frame, names made safe
 * for files, the per-satellite directory and per-UTC-day file, and the error texts when appending
 * fails. KissLogFiles appends with AppendToKissLog under a ManualClock, so each record's time is
 * set by the test. The files are read back raw through TempStation or parsed with ReadKissLog. Two
 * tests break writing on purpose: one through the write hook, and one on a small tmpfs when the
 * machine allows mounting it.
 */
#include "hexbytes.h"
#include "kiss/kisslog.h"
#include "timeutil/clock.h"
#include "kiss/kisslogreader.h"

#include "tempstation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTimeZone>

namespace {

// Builds a UTC QDateTime down to the millisecond, so record times are exact.
QDateTime Utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

TEST(TimestampFrame, IsBigEndianMillisecondsWithStuffing)
{
    // The time in milliseconds goes as 8 big-endian bytes after "C0 09", with KISS stuffing. In
    // the second value the low byte C0 becomes "DB DC" and the frame grows to 12 bytes; in the
    // third, DB becomes "DB DD" and C0 becomes "DB DC".
    EXPECT_EQ(TimestampFrame(1663590896789).toHex(' ').toUpper(),
              QByteArray("C0 09 00 00 01 83 55 BE 94 95 C0"));
    EXPECT_EQ(TimestampFrame(1663590896832).toHex(' ').toUpper(),
              QByteArray("C0 09 00 00 01 83 55 BE 94 DB DC C0"));
    EXPECT_EQ(TimestampFrame(0xDBC0000000000000ULL).toHex(' ').toUpper(),
              QByteArray("C0 09 DB DD DB DC 00 00 00 00 00 00 C0"));
}

TEST(SafeFileName, ReplacesWhatNoFileSystemAllows)
{
    EXPECT_EQ(SafeFileName(QStringLiteral("AO-73")), QStringLiteral("AO-73"));
    EXPECT_EQ(SafeFileName(QStringLiteral("FUNcube 1 (AO-73)")), QStringLiteral("FUNcube 1 (AO-73)"));
    EXPECT_EQ(SafeFileName(QStringLiteral("../../etc")), QStringLiteral(".._.._etc"));
    EXPECT_EQ(SafeFileName(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    EXPECT_EQ(SafeFileName(QStringLiteral("tab\there\nnl")), QStringLiteral("tab_here_nl"));
    // A name made only of "." or ".." becomes "_", but "..." is a legal name and is kept.
    EXPECT_EQ(SafeFileName(QStringLiteral(".")), QStringLiteral("_"));
    EXPECT_EQ(SafeFileName(QStringLiteral("..")), QStringLiteral("_"));
    EXPECT_EQ(SafeFileName(QStringLiteral("...")), QStringLiteral("..."));
}

// The inputs are the log root as configured, the satellite and own call. The outputs are the
// directory and the full file path expected.
struct PathCase {
    const char *filePath;
    const char *satName;
    const char *myCall;
    const char *directory;
    const char *path;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << c.filePath << " + " << c.satName;
}

class LogPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(LogPath, IsDirectoryPerSatelliteAndFilePerDay)
{
    const PathCase c = GetParam();
    const QString filePath = QString::fromUtf8(c.filePath);
    const QString satName = QString::fromUtf8(c.satName);
    EXPECT_EQ(KissLogDirectory(filePath, satName).toStdString(), c.directory);
    // The time is given as text, and only its date part appears in the file name.
    EXPECT_EQ(KissLogPath(filePath, satName, QString::fromUtf8(c.myCall),
                          QStringLiteral("2022-09-19 12:34:56.789"))
                  .toStdString(),
              c.path);
}

// A trailing slash on the root is optional. An empty satellite name puts the file straight into
// the root and names it "unknown". The directory keeps the satellite's case, while the file name
// is date_call_satellite in lower case, both parts made safe, so "DL/N0CALL" becomes "dl_n0call".
INSTANTIATE_TEST_SUITE_P(
    Names, LogPath,
    ::testing::Values(
        PathCase{"/data/kiss/", "AO-73", "N0CALL", "/data/kiss/AO-73", "/data/kiss/AO-73/2022-09-19_n0call_ao-73.kss"},
        PathCase{"/data/kiss", "AO-73", "N0CALL", "/data/kiss/AO-73", "/data/kiss/AO-73/2022-09-19_n0call_ao-73.kss"},
        PathCase{"/data/kiss/", "", "N0CALL", "/data/kiss/", "/data/kiss/2022-09-19_n0call_unknown.kss"},
        PathCase{"/data/kiss/", "..", "N0CALL", "/data/kiss/_", "/data/kiss/_/2022-09-19_n0call__.kss"},
        PathCase{"/data/kiss/", "../x", "DL/N0CALL", "/data/kiss/.._x", "/data/kiss/.._x/2022-09-19_dl_n0call_.._x.kss"},
        PathCase{"/data/kiss/", "A:B*", "N0CALL", "/data/kiss/A_B_", "/data/kiss/A_B_/2022-09-19_n0call_a_b_.kss"}));

class KissLogFiles : public ::testing::Test {
protected:
    KissLogWrite append(const QByteArray &rxData)
    {
        // The time is taken from the clock at each call, so tests move the clock between appends.
        return AppendToKissLog(root(), QStringLiteral("AO-73"), QStringLiteral("N0CALL"), rxData, clock.now());
    }
    // The root keeps a trailing slash, matching the form of the roots in the LogPath cases.
    QString root() const { return station.path() + u'/'; }

    TempStation station;
    ManualClock clock{Utc(2022, 9, 19, 12, 34, 56, 789)};
};

TEST_F(KissLogFiles, MakesTheDirectoryOnceAndAppendsRecords)
{
    const QByteArray frame = Hex("C0 00 41 DB DC C0");
    KissLogWrite first = append(frame);
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(first.path, root() + QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss"));

    clock.set(Utc(2022, 9, 19, 12, 34, 56, 832));
    const KissLogWrite second = append(frame);
    EXPECT_EQ(second.error, QString());
    EXPECT_EQ(second.path, first.path);

    // Each append adds a TimestampFrame and then the frame unchanged, still escaped, to the same
    // day's file.
    EXPECT_EQ(station.read(QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss")),
              Hex("C0 09 00 00 01 83 55 BE 94 95 C0") + frame + Hex("C0 09 00 00 01 83 55 BE 94 DB DC C0") + frame);
    // The satellite directory is the only entry made under the root.
    EXPECT_EQ(QDir(station.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"AO-73"});
}

TEST_F(KissLogFiles, RecordsEitherSideOfMidnightGoToTwoFiles)
{
    // The station's zone is UTC+2: local midnight is not the file boundary, UTC midnight is.
    clock.set(QDateTime(QDate(2022, 9, 20), QTime(1, 59, 59, 999), QTimeZone(7200)));
    // 01:59:59.999 at UTC+2 is 23:59:59.999 UTC on the day before. One millisecond later is UTC
    // midnight, so the two records go to files named by their UTC dates.
    const KissLogWrite before = append(Hex("C0 00 41 C0"));
    clock.advanceMs(1);
    const KissLogWrite after = append(Hex("C0 00 42 C0"));

    EXPECT_EQ(QFileInfo(before.path).fileName(), QStringLiteral("2022-09-19_n0call_ao-73.kss"));
    EXPECT_EQ(QFileInfo(after.path).fileName(), QStringLiteral("2022-09-20_n0call_ao-73.kss"));
    EXPECT_EQ(station.read(QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss")),
              TimestampFrame(1663631999999) + Hex("C0 00 41 C0"));
    EXPECT_EQ(station.read(QStringLiteral("AO-73/2022-09-20_n0call_ao-73.kss")),
              TimestampFrame(1663632000000) + Hex("C0 00 42 C0"));
}

TEST_F(KissLogFiles, AMissingLogRootIsReportedAndNothingIsMade)
{
    // The root does not exist, and it is not created: only directories below an existing root are
    // made.
    const QString missing = station.file(QStringLiteral("nowhere/"));
    const KissLogWrite write =
        AppendToKissLog(missing, QStringLiteral("AO-73"), QStringLiteral("N0CALL"), Hex("C0 00 41 C0"), clock.now());
    EXPECT_TRUE(write.error.contains(QStringLiteral("cannot create directory"))) << write.error.toStdString();
    EXPECT_TRUE(write.error.contains(QStringLiteral("does not exist"))) << write.error.toStdString();
    EXPECT_FALSE(station.exists(QStringLiteral("nowhere")));
}

TEST_F(KissLogFiles, AFileWhereTheDirectoryShouldBeIsReported)
{
    // A plain file has the name the satellite directory needs. The error says so, and the file's
    // content is left as it was.
    station.write(QStringLiteral("AO-73"), "not a directory");
    const KissLogWrite write = append(Hex("C0 00 41 C0"));
    EXPECT_TRUE(write.error.contains(QStringLiteral("a file of that name exists"))) << write.error.toStdString();
    EXPECT_EQ(station.read(QStringLiteral("AO-73")), QByteArray("not a directory"));
}

TEST_F(KissLogFiles, AnUnopenableFileIsReportedWithTheReason)
{
    // A directory where today's file should be.
    QDir(station.path()).mkpath(QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss"));
    const KissLogWrite write = append(Hex("C0 00 41 C0"));
    // The message starts with "cannot open ", the path and ": ", and a reason must follow.
    EXPECT_TRUE(write.error.startsWith(QStringLiteral("cannot open ") + write.path + QStringLiteral(": ")))
        << write.error.toStdString();
    EXPECT_GT(write.error.size(), (QStringLiteral("cannot open ") + write.path + QStringLiteral(": ")).size());
}

// A disk with room for 9 more bytes, that says nothing about why it takes no more.
qint64 roomLeft = 9;
// Stands in for the file's write: it passes at most roomLeft bytes and lowers roomLeft, so after 9
// bytes every call writes nothing. roomLeft is never reset, so the hook serves one run of one
// test.
qint64 NineMoreBytes(QIODevice &file, const QByteArray &bytes)
{
    const qint64 written = file.write(bytes.left(roomLeft));
    roomLeft -= written;
    return written;
}

TEST_F(KissLogFiles, AShortWriteIsTakenOutAgainAndNamed)
{
    const QByteArray a = Hex("C0 00 41 C0");
    ASSERT_EQ(append(a).error, QString());
    SetKissLogWriteFunction(NineMoreBytes);
    // This record is an 11-byte timestamp frame plus an 8-byte frame, 19 bytes in all, and only 9
    // of them get through.
    const KissLogWrite failed = append(Hex("C0 00 42 43 44 45 46 C0"));
    // Without the hook, writing goes back to the real file.
    SetKissLogWriteFunction(nullptr);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("only 9 of 19 bytes written"))) << failed.error.toStdString();
    clock.advanceMs(1);
    ASSERT_EQ(append(a).error, QString());

    // The next good append is read back cleanly as the second record. So the 9 partial bytes were
    // taken out of the file instead of being left in front of it.
    const KissLogContents contents = ReadKissLog(station.read(QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss")));
    EXPECT_EQ(contents.error, QString());
    ASSERT_EQ(contents.records.size(), 2);
    EXPECT_EQ(contents.records[1].frame, a);
    // The start time plus the 1 ms the clock moved.
    EXPECT_EQ(contents.records[1].unixMs, 1663590896790u);
}

// A real full disk: a small tmpfs, where the machine lets the test mount one.
TEST_F(KissLogFiles, AFullDiskLeavesOnlyWholeRecords)
{
    QProcess mount;
    // Mounting over the station directory needs rights many machines lack, and then the test is
    // skipped.
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=16k", "tmpfs", station.path()});
    if (!mount.waitForFinished(5000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Unmounts on every way out of the test, failed assertions included.
    const auto unmount = qScopeGuard([this] { QProcess::execute(QStringLiteral("umount"), {station.path()}); });

    const QByteArray frame = Hex("C0 00") + QByteArray(1000, 'x') + Hex("C0");
    int written = 0;
    KissLogWrite write;
    // Appends 1003-byte frames until the first error. The 1000 count only bounds the loop.
    while ((write = append(frame)).error.isEmpty() && written < 1000) {
        ++written;
        clock.advanceMs(1);
    }
    EXPECT_TRUE(write.error.contains(QStringLiteral("No space left on device"))) << write.error.toStdString();
    const QByteArray log = station.read(QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss"));
    const KissLogContents contents = ReadKissLog(log);
    EXPECT_EQ(contents.error, QString());
    // The count read back matches the successful appends with no error, so the failed append left
    // no partial record.
    EXPECT_EQ(contents.records.size(), written);
}

} // namespace
