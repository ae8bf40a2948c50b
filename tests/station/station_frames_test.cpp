// Frames from a real KISS server through the intake: display, log file, labels, frame list.
#include "kiss/kisslog.h"
#include "kiss/kisslogreader.h"
#include "station/stationview.h"
#include "stationfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QByteArray IssElements = "ISS (ZARYA)\r\n"
    "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
    "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n";

class Frames : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("logs"));
        dir.write(QStringLiteral("tle.txt"), IssElements);
        writeConf("FILE_PATH = logs\r\nTLEFILE = tle.txt\r\n");
    }

    QString logFile() const { return dir.file(QStringLiteral("logs/ISS(ZARYA)/2022-09-19_n0call_iss(zarya).kss")); }

    QByteArray record(const QByteArray &frame) const { return TimestampFrame(1663590896789) + frame; }

    // What the frame pane is given from now on, piece by piece.
    void collectPane()
    {
        QObject::connect(station.get(), &Station::framePaneAppended,
                         [this](const QString &text, Rgb colour) { pane.append({text, colour}); });
    }

    bool waitFrames(int n)
    {
        return WaitFor([&] { return station->view().counters().received == n; });
    }

    QList<std::pair<QString, Rgb>> pane;
};

// From N0CALL to APRS-7, two data bytes.
const QByteArray OtherFrame = QByteArray::fromHex("C00082A0A4A640406E9C6086829898610" "3F04243C0");

TEST_F(Frames, ArriveWholeHoweverTcpCutsTheStream)
{
    start(StationOptions{.noFilter = true});
    ASSERT_TRUE(waitConnected());
    sendKiss(SampleFrame); // one per write
    ASSERT_TRUE(waitFrames(1));
    sendKiss(SampleFrame + OtherFrame); // two in one write
    ASSERT_TRUE(waitFrames(3));
    for (const QByteArray &piece : {OtherFrame.left(5), OtherFrame.mid(5, 7), OtherFrame.mid(12)}) {
        sendKiss(piece); // one split over three writes
        RunEventsFor(30);
    }
    ASSERT_TRUE(waitFrames(4));

    QFile log(logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), record(SampleFrame) + record(SampleFrame) + record(OtherFrame) + record(OtherFrame));

    const QString sample = QStringLiteral("2022-09-19 12:34:56.789 | len: 017 | 86A240404040609C60868298986303F041\r\n");
    const QString other = QStringLiteral("2022-09-19 12:34:56.789 | len: 018 | 82A0A4A640406E9C608682989861" "03F04243\r\n");
    EXPECT_EQ(station->frameListText(), sample + sample + other + other);

    const DisplayModel &d = station->display();
    const QStringList summary = d.Label16.split(QStringLiteral("\r\n"));
    ASSERT_EQ(summary.size(), 5) << d.Label16.toStdString();
    EXPECT_EQ(summary[1], QStringLiteral("AX.25: fm: N0CALL -> APRS-7"));
    EXPECT_EQ(summary[2], QStringLiteral("21 bytes has been added to ") + logFile());
    EXPECT_EQ(summary[4], QStringLiteral("Packets: 4 | Size: 21 byte | Total Bytes: 82"));
    EXPECT_EQ(d.Label3, logFile());
    EXPECT_EQ(d.Label7, QStringLiteral("RX packets: 4 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    EXPECT_EQ(d.Chart[1][1], QStringLiteral("12:34:56"));
    EXPECT_EQ(d.Chart[1][2], 4);
}

TEST_F(Frames, TheDisplayFollowsTheFilterAndTheElevation)
{
    start(); // filter on; the satellite is below the horizon or not, as the orbit says
    ASSERT_TRUE(waitConnected());
    collectPane();
    sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(1));
    const bool visible = station->view().track().SatElevation > 0;
    ASSERT_EQ(pane.size(), 5);
    EXPECT_EQ(pane[0].first, QStringLiteral("2022-09-19 12:34:56.789\r\n"));
    EXPECT_EQ(pane[1].first, QStringLiteral("Packet number 1\r\n"));
    EXPECT_EQ(pane[0].second, visible ? 0x000000u : 0xC0C0C0u);
    EXPECT_EQ(pane[4].second, 0xC0C0C0u);
    EXPECT_EQ(QFileInfo::exists(logFile()), visible);
    EXPECT_EQ(station->display().Label3, logFile());
}

TEST_F(Frames, HeldBackFramesWriteNothingAndSuppressedOnesShowAStar)
{
    dir.write(QStringLiteral("tle.txt"), ""); // no orbit: the elevation stays 0, so frames are held back
    start(StationOptions{.suppressOutput = true});
    ASSERT_TRUE(waitConnected());
    collectPane();
    sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(1));
    EXPECT_EQ(pane, (QList<std::pair<QString, Rgb>>{{QStringLiteral("*"), 0x00FF00u}}));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("logs"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(station->display().Label3, dir.file(QStringLiteral("logs/2022-09-19_n0call_unknown.kss")));
}

TEST_F(Frames, RecordsEitherSideOfMidnightGoToTwoFiles)
{
    start(StationOptions{.noFilter = true});
    ASSERT_TRUE(waitConnected());
    clock.set(QDateTime(QDate(2022, 9, 19), QTime(23, 59, 59, 999), QTimeZone::utc()));
    sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(1));
    clock.set(QDateTime(QDate(2022, 9, 20), QTime(0, 0, 0, 0), QTimeZone::utc()));
    sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(2));
    const QString day1 = dir.file(QStringLiteral("logs/ISS(ZARYA)/2022-09-19_n0call_iss(zarya).kss"));
    const QString day2 = dir.file(QStringLiteral("logs/ISS(ZARYA)/2022-09-20_n0call_iss(zarya).kss"));
    EXPECT_EQ(QFileInfo(day1).size(), QFileInfo(day2).size());
    EXPECT_EQ(station->display().Label3, day2);
}

// A clock that moves on at every reading, as a real one does while a frame is handled.
class SteppingClock : public Clock {
public:
    SteppingClock(ManualClock &base, qint64 stepMs) : base_(base), stepMs_(stepMs) {}
    QDateTime now() const override
    {
        const QDateTime t = base_.now();
        base_.advanceMs(stepMs_);
        return t;
    }

private:
    ManualClock &base_;
    qint64 stepMs_;
};

// Frames handled across midnight: each record lies in the file of its own day and carries the
// time its request carries to the server, the frame list shows that time too.
TEST_F(Frames, EachFrameHasOneArrivalTimeAcrossMidnight)
{
    SteppingClock stepping(clock, 30);
    stationClock = &stepping;
    writeConf("FILE_PATH = logs\r\nTLEFILE = tle.txt\r\nSERVER = " + http.url(QStringLiteral("/submit")).toUtf8() + "\r\n");
    start(StationOptions{.noFilter = true, .allowUpload = true});
    ASSERT_TRUE(waitConnected());
    clock.set(QDateTime(QDate(2022, 9, 19), QTime(23, 59, 59, 900), QTimeZone::utc()));
    for (int n = 1; n <= 4; ++n) {
        sendKiss(SampleFrame);
        ASSERT_TRUE(waitFrames(n));
    }
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 4; }));

    QMap<qint64, QString> recordDays; // record time -> the day of the file that holds it
    for (const QString &day : {QStringLiteral("2022-09-19"), QStringLiteral("2022-09-20")}) {
        const QByteArray log = dir.read(QStringLiteral("logs/ISS(ZARYA)/%1_n0call_iss(zarya).kss").arg(day));
        for (const KissLogRecord &r : ReadKissLog(log).records)
            recordDays.insert(qint64(r.unixMs), day);
    }
    QStringList bodyTimes;
    for (const RecordedRequest &request : http.requests())
        bodyTimes << QUrlQuery(QString::fromLatin1(request.body)).queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded);
    bodyTimes.sort();
    QStringList recordTimes;
    for (auto it = recordDays.cbegin(); it != recordDays.cend(); ++it) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(it.key(), QTimeZone::utc());
        EXPECT_EQ(t.toString(QStringLiteral("yyyy-MM-dd")), it.value());
        recordTimes << t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    }
    EXPECT_EQ(recordTimes, bodyTimes);
    EXPECT_TRUE(recordDays.values().contains(QStringLiteral("2022-09-19")));
    EXPECT_TRUE(recordDays.values().contains(QStringLiteral("2022-09-20")));
    for (const QString &time : recordTimes) {
        const QString listed = time.left(10) + u' ' + time.mid(11, 12);
        EXPECT_TRUE(station->frameListText().contains(listed + QStringLiteral(" | len: 017"))) << listed.toStdString();
    }
}

TEST_F(Frames, AFailedLogWriteIsToldOnceAMinuteWithTheFramesNotLogged)
{
    writeConf("FILE_PATH = missing\r\nTLEFILE = tle.txt\r\n");
    start(StationOptions{.noFilter = true});
    ASSERT_TRUE(waitConnected());
    const auto failures = [this] {
        QStringList told;
        for (const QString &e : eventLog) {
            if (e.contains(QStringLiteral("KISS log not written")))
                told.append(e.section(QStringLiteral("so far: "), -1));
        }
        return told;
    };
    sendKiss(SampleFrame + SampleFrame);
    ASSERT_TRUE(waitFrames(2));
    EXPECT_EQ(failures(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(station->display().Label7.startsWith(QStringLiteral("RX packets: 2 |"))) << station->display().Label7.toStdString();
    EXPECT_EQ(station->frameListText().count(QStringLiteral("len: 017")), 2);

    clock.advanceMs(59000);
    sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(3));
    EXPECT_EQ(failures().size(), 1);
    clock.advanceMs(1000);
    sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(4));
    EXPECT_EQ(failures(), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
}

} // namespace
