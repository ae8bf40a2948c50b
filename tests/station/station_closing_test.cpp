// Closing the station and the debug report, in a real station directory.
#include "station/stationview.h"
#include "stationfixture.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const QByteArray Ao7Elements = "AO-7\r\n"
    "1 07530U 74089B   22262.50000000 -.00000030  00000+0  10000-3 0  9999\r\n"
    "2 07530 101.9000 230.0000 0012000 200.0000 160.0000 12.53600000 10003\r\n";

class Closing : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        dir.write(QStringLiteral("tle.txt"), Ao7Elements);
        dir.write(QStringLiteral("sat_app.ini"), "AO-7;127.0.0.1;" + QByteArray::number(kissPort()) + ";sleep 30\r\n");
        QDir(dir.path()).mkpath(QStringLiteral("logs/AO-7/keep"));
        QDir(dir.path()).mkpath(QStringLiteral("logs/other"));
        dir.write(QStringLiteral("logs/AO-7/empty.kss"), "");
        dir.write(QStringLiteral("logs/AO-7/notes.txt"), "");
        dir.write(QStringLiteral("logs/AO-7/full.kss"), "x");
        dir.write(QStringLiteral("logs/other/empty.kss"), "");
        conf = "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
            + "\r\nMYCALL = N0CALL\r\nFILE_PATH = logs\r\nTLEFILE = tle.txt\r\nSOUNDMODEM = on\r\nLEFT = 100\r\nTOP = 200\r\n";
        dir.write(QStringLiteral("conf.ini"), conf);
    }

    QByteArray conf;
};

TEST_F(Closing, WithAnEmptyQueueCleansUpEndsTheSoundmodemAndSavesThePosition)
{
    start();
    const qint64 pid = station->link().soundmodemPid();
    ASSERT_GT(pid, 0);
    station->setWindowPosition(1500, 930);
    EXPECT_EQ(station->requestClose(), CloseDecision::Close);
    EXPECT_EQ(station->link().soundmodemPid(), 0);
    EXPECT_EQ(station->link().state(), KissState::Closed);
    // The program may end once the soundmodem is gone, which it waits for on the event loop.
    std::optional<bool> goneAtCleanUp;
    QObject::connect(station.get(), &Station::cleanedUp, [&] { goneAtCleanUp = !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); });
    station->finalCleanUp();
    EXPECT_FALSE(goneAtCleanUp.has_value());
    ASSERT_TRUE(WaitFor([&] { return goneAtCleanUp.has_value(); }));
    EXPECT_TRUE(*goneAtCleanUp);
    EXPECT_FALSE(dir.exists(QStringLiteral("logs/AO-7/empty.kss")));
    EXPECT_FALSE(dir.exists(QStringLiteral("logs/AO-7/notes.txt")));
    EXPECT_TRUE(dir.exists(QStringLiteral("logs/AO-7/full.kss")));
    EXPECT_TRUE(dir.exists(QStringLiteral("logs/AO-7/keep")));
    EXPECT_TRUE(dir.exists(QStringLiteral("logs/other/empty.kss")));
    EXPECT_EQ(dir.read(QStringLiteral("conf.ini")), QByteArray(conf).replace("LEFT = 100", "LEFT = 1500").replace("TOP = 200", "TOP = 930"));
}

TEST_F(Closing, WithRequestsQueuedAsksAndKeepsConfIni)
{
    conf += "SERVER = http://127.0.0.1:1/submit\r\n"; // its uploads held: no position
    dir.write(QStringLiteral("conf.ini"), conf);
    start(StationOptions{.noFilter = true, .allowUpload = true});
    ASSERT_TRUE(waitConnected());
    sendKiss(SampleFrame + SampleFrame + SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->uploads().queued() == 3; }));
    station->setWindowPosition(1500, 930);
    EXPECT_EQ(station->requestClose(), CloseDecision::Ask);
    EXPECT_EQ(station->link().state(), KissState::Closed);
    EXPECT_EQ(station->link().soundmodemPid(), 0);
    EXPECT_EQ(dir.read(QStringLiteral("conf.ini")), conf);
}

TEST_F(Closing, LinksInTheSatelliteDirectoryStay)
{
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("logs/AO-7/dangling"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("logs/other/empty.kss")), dir.file(QStringLiteral("logs/AO-7/linked"))));
    start();
    EXPECT_EQ(station->requestClose(), CloseDecision::Close);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("logs/AO-7/dangling"))).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("logs/AO-7/linked"))).isSymLink());
    EXPECT_TRUE(dir.exists(QStringLiteral("logs/other/empty.kss")));
    EXPECT_FALSE(dir.exists(QStringLiteral("logs/AO-7/empty.kss")));
}

// Without a satellite the log root is the station directory: its empty files are the operator's.
TEST_F(Closing, WithoutASatelliteNothingIsCleaned)
{
    dir.write(QStringLiteral("conf.ini"), "");
    dir.write(QStringLiteral("tle.txt"), "");
    dir.write(QStringLiteral("sat_app.ini"), "");
    dir.write(QStringLiteral("notes.txt"), "");
    start();
    ASSERT_TRUE(station->view().selectedName().isEmpty());
    EXPECT_EQ(station->requestClose(), CloseDecision::Close);
    station->finalCleanUp();
    for (const char *name : {"conf.ini", "tle.txt", "sat_app.ini", "notes.txt"})
        EXPECT_TRUE(dir.exists(QLatin1String(name))) << name;
}

TEST_F(Closing, WithoutAWindowPositionConfIniIsNotRewritten)
{
    start();
    EXPECT_EQ(station->requestClose(), CloseDecision::Close);
    EXPECT_EQ(dir.read(QStringLiteral("conf.ini")), conf);
}

TEST_F(Closing, AConfIniGoneAtExitIsNotMadeAgain)
{
    start();
    QFile::remove(dir.file(QStringLiteral("conf.ini")));
    station->setWindowPosition(1500, 930);
    EXPECT_EQ(station->requestClose(), CloseDecision::Close);
    EXPECT_FALSE(dir.exists(QStringLiteral("conf.ini")));
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(),
                            [](const QString &e) { return e.contains(QStringLiteral("window position not saved")); }));
}

TEST_F(Closing, TheDebugReportCopiesLogsAndFilesAndNamesItself)
{
    start();
    const QString path = station->writeDebugReport().path;
    EXPECT_EQ(path, dir.file(QStringLiteral("debug_N0CALL_19092022_1234.txt")));
    EXPECT_EQ(station->display().Label3, path + QStringLiteral(" has been written."));
    const QByteArray report = dir.read(QStringLiteral("debug_N0CALL_19092022_1234.txt"));
    EXPECT_TRUE(report.startsWith("Debugfile Tellwick plus / Orvendale (Quillon)\r\nVersion: 1.4.2\r\n"));
    EXPECT_TRUE(report.contains(station->eventLogText().toUtf8()));
    EXPECT_TRUE(report.contains(conf + "\r\n" + QByteArray(52, '-')));
    EXPECT_TRUE(report.contains(Ao7Elements + "\r\n" + QByteArray(52, '-')));
    EXPECT_TRUE(report.endsWith("\r\n\r\nthanks 73, Brannock \r\nQuillon\r\n"));
}

} // namespace
