// Choosing a satellite with automatic soundmodem start: the catalogue, the process, the reconnect.
#include "station/stationview.h"
#include "stationfixture.h"

#include <QFileInfo>

namespace {

// Checks liveness through the /proc entry of the pid, so it works only where /proc lists
// processes; a pid of 0 or below counts as not running, which is what soundmodemPid returns when
// no soundmodem was started.
bool ProcessRuns(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// A local TCP server listens on the port named in sat_app.ini, so a connection made from the
// catalogue shows up in catalogueConnections, while one to conf.ini's KISS port shows up in the
// fixture's peers.
class SatelliteSelection : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        // The server must be listening before sat_app.ini is written, because the port it was
        // given goes into the catalogue line.
        ASSERT_TRUE(catalogueServer.listen(QHostAddress::LocalHost));
        QObject::connect(&catalogueServer, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several pending connections, so the loop
            // drains them all and counts each one.
            while (catalogueServer.nextPendingConnection())
                ++catalogueConnections;
        });
        dir.write(QStringLiteral("tle.txt"), FuncubeAndBsusat);
        // Each catalogue line is name;host;port;command. Here the command is "sleep 30", a process
        // that lives long enough for ProcessRuns to see it and whose text can be found in the
        // event log.
        dir.write(QStringLiteral("sat_app.ini"),
                  "\r\nFUNCUBE-1 (AO-73);127.0.0.1;" + QByteArray::number(catalogueServer.serverPort())
                      + ";sleep 30\r\n");
    }

    void startWith(const QByteArray &conf, const QString &satellite)
    {
        writeConf("TLEFILE = tle.txt\r\n" + conf);
        start(StationOptions{.satellite = satellite});
    }

    // The connection is made before selectSatellite, so a changed signal emitted inside that call
    // is not missed. It is dropped before returning because the lambda holds done by reference,
    // and done dies with this frame.
    bool selectAndWait(const QString &name)
    {
        bool done = false;
        auto c = QObject::connect(station.get(), &Station::changed, [&] { done = !station->isSelecting(); });
        station->selectSatellite(name);
        const bool ok = WaitFor([&] { return done; });
        QObject::disconnect(c);
        return ok;
    }

    QTcpServer catalogueServer;
    int catalogueConnections = 0;
};

TEST_F(SatelliteSelection, StartsTheCataloguesSoundmodemAndConnectsToItsPort)
{
    startWith("SOUNDMODEM = AUTO\r\n", QStringLiteral("FUNCUBE-1 (AO-73)"));
    const qint64 first = station->link().soundmodemPid();
    EXPECT_TRUE(ProcessRuns(first));
    const DisplayModel &d = station->display();
    // The start is logged exactly once with the pid the link reports, so a second start or a log
    // line without the pid would fail here.
    EXPECT_EQ(eventLog.filter(QStringLiteral("Soundmodem started (pid %1): sleep 30").arg(first)).size(), 1)
        << eventLog.join(u'\n').toStdString();
    EXPECT_EQ(d.Check4Caption, QStringLiteral("allow data transfer to NORAD ID 39444"));
    EXPECT_EQ(station->link().host(), QStringLiteral("127.0.0.1"));
    // Host and port come from the catalogue line, not from conf.ini.
    EXPECT_EQ(station->link().port(), catalogueServer.serverPort());
    ASSERT_TRUE(WaitFor([&] { return catalogueConnections >= 1 && station->link().state() == KissState::Connected; }));
    EXPECT_TRUE(peers.isEmpty()); // nothing went to the port of conf.ini

    // Selecting it again ends that soundmodem and starts a new one.
    ASSERT_TRUE(selectAndWait(QStringLiteral("FUNCUBE-1 (AO-73)")));
    // Re-selecting the same satellite is not a no-op: the old process must be gone and a new pid
    // must be running.
    EXPECT_FALSE(ProcessRuns(first));
    EXPECT_TRUE(ProcessRuns(station->link().soundmodemPid()));
    EXPECT_NE(station->link().soundmodemPid(), first);
}

// Asked for while a soundmodem switch runs, a selection waits for it, and only the latest one: the
// list shows each name at once; the satellite asked for in between never starts its soundmodem.
TEST_F(SatelliteSelection, OnlyTheLatestRequestWaitsForASwitchUnderWay)
{
    const QByteArray port = QByteArray::number(catalogueServer.serverPort());
    // Both satellites share the catalogue server's port, but their commands differ (sleep 30 and
    // sleep 31), so the log tells which satellite's soundmodem was started.
    dir.write(QStringLiteral("sat_app.ini"),
              "\r\nFUNCUBE-1 (AO-73);127.0.0.1;" + port + ";sleep 30\r\nBSUSAT;127.0.0.1;" + port + ";sleep 31\r\n");
    startWith("SOUNDMODEM = AUTO\r\n", QStringLiteral("FUNCUBE-1 (AO-73)"));
    const QString funcube = QStringLiteral("FUNCUBE-1 (AO-73)");
    const QString bsusat = QStringLiteral("BSUSAT");

    station->selectSatellite(bsusat);
    ASSERT_TRUE(station->isSelecting()) << "the switch ends the old soundmodem from the event loop";
    // While a switch is under way, each request updates Combo1Text at once, but only the last one
    // is kept to run after the switch.
    station->selectSatellite(funcube);
    EXPECT_EQ(station->display().Combo1Text, funcube);
    station->selectSatellite(bsusat);
    EXPECT_EQ(station->display().Combo1Text, bsusat);
    ASSERT_TRUE(WaitFor([&] { return !station->isSelecting(); }));

    EXPECT_EQ(station->view().selectedNorad(), QStringLiteral("43666"));
    const QStringList starts = eventLog.filter(QStringLiteral("Soundmodem started (pid "));
    // Worked count: the start-up gives one sleep 30, and the in-between FUNCUBE request is
    // replaced before it runs, so it adds none. The first switch to BSUSAT and the final BSUSAT
    // request give the two sleep 31 starts.
    EXPECT_EQ(starts.filter(QStringLiteral("): sleep 30")).size(), 1) << "only the start-up's";
    EXPECT_EQ(starts.filter(QStringLiteral("): sleep 31")).size(), 2) << starts.join(u'\n').toStdString();
    EXPECT_TRUE(ProcessRuns(station->link().soundmodemPid()));
}

// A satellite the catalogue lacks is heard on conf.ini's KISS port, and the station says so once.
TEST_F(SatelliteSelection, ASatelliteMissingFromTheCatalogueIsHeardOnTheConfiguredPort)
{
    // SetUp's catalogue holds only FUNCUBE-1, so BSUSAT has no line in it.
    startWith("SOUNDMODEM = AUTO\r\n", QStringLiteral("FUNCUBE-1 (AO-73)"));
    const qint64 running = station->link().soundmodemPid();
    const auto told = [&] {
        return std::count_if(eventLog.begin(), eventLog.end(),
                             [](const QString &l) { return l.contains(QStringLiteral("BSUSAT has no line in sat_app.ini")); });
    };
    ASSERT_TRUE(selectAndWait(QStringLiteral("BSUSAT")));
    EXPECT_EQ(station->link().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(station->link().port(), kissPort());
    // Falling back to conf.ini's port does not end the soundmodem that was started earlier.
    EXPECT_TRUE(ProcessRuns(running)); // the soundmodem of before keeps running
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(told(), 1);
    ASSERT_TRUE(selectAndWait(QStringLiteral("FUNCUBE-1 (AO-73)")));
    ASSERT_TRUE(selectAndWait(QStringLiteral("BSUSAT")));
    // Still one message after going away and back, so a satellite's missing line is told once per
    // run, not once per selection.
    EXPECT_EQ(told(), 1);
}

TEST_F(SatelliteSelection, WithoutAutomaticStartOnlyTheSatelliteChanges)
{
    startWith({}, QStringLiteral("BSUSAT"));
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(selectAndWait(QStringLiteral("FUNCUBE-1 (AO-73)")));
    // Without SOUNDMODEM = AUTO no process is started, the existing KISS connection stays as the
    // only peer, and the catalogue server is never contacted.
    EXPECT_EQ(station->link().soundmodemPid(), 0);
    EXPECT_EQ(station->display().Check4Caption, QStringLiteral("allow data transfer to NORAD ID 39444"));
    EXPECT_EQ(station->link().state(), KissState::Connected);
    EXPECT_EQ(peers.size(), 1);
    EXPECT_EQ(catalogueConnections, 0);
}

TEST_F(SatelliteSelection, ResetsCountersAndEmptiesTheReceptionDisplays)
{
    startWith({}, QStringLiteral("BSUSAT"));
    ASSERT_TRUE(waitConnected());
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 1; }));
    bool cleared = false;
    QObject::connect(station.get(), &Station::receptionDisplaysCleared, [&] { cleared = true; });
    ASSERT_TRUE(selectAndWait(QStringLiteral("FUNCUBE-1 (AO-73)")));
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(station->frameListText().isEmpty());
    // Label7 shows zeros after the switch, while view().counters().received stays at 1: only the
    // display is cleared.
    EXPECT_EQ(station->display().Label7, QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    EXPECT_EQ(station->view().counters().received, 1);
}

TEST_F(SatelliteSelection, MakeWritesTheCatalogueThatSelectionReadsAndCheckReportsMissingPrograms)
{
    startWith({}, QStringLiteral("BSUSAT"));
    const QByteArray live = dir.read(QStringLiteral("sat_app.ini"));
    station->makeCatalogue();
    // makeCatalogue first copies the current file byte for byte to sat_app.ini.bak, then
    // overwrites sat_app.ini.
    EXPECT_EQ(dir.read(QStringLiteral("sat_app.ini.bak")), live);
    EXPECT_TRUE(eventLog.last().endsWith(QStringLiteral("sat_app.ini written with 2 satellites: ")
                                         + dir.file(QStringLiteral("sat_app.ini"))
                                         + QStringLiteral("; the old file is kept as ")
                                         + dir.file(QStringLiteral("sat_app.ini.bak"))))
        << eventLog.last().toStdString();
    // Every satellite in the element sets gets a line with host localhost, port 8100 and a fixed
    // program path. Here the lines come in name order, BSUSAT before FUNCUBE-1.
    EXPECT_EQ(dir.read(QStringLiteral("sat_app.ini")),
              "BSUSAT;localhost;8100;D:\\Amateurfunk\\Soundmodem18\\hs_soundmodem.exe\r\n"
              "FUNCUBE-1 (AO-73);localhost;8100;D:\\Amateurfunk\\Soundmodem18\\hs_soundmodem.exe\r\n");
    const qsizetype before = eventLog.size();
    station->checkCatalogue();
    const QStringList report = eventLog.mid(before);
    // Every event-log line here carries this same time prefix, so report lines can be compared
    // whole.
    const QString at = QStringLiteral("2022-09-19 12:34:56.789: ");
    EXPECT_EQ(report.first(), at + QStringLiteral("analyzing sat_app.ini ....."));
    EXPECT_EQ(report.filter(QStringLiteral(": ?? -> ")).size(), 2);
    EXPECT_EQ(report.last(), at + QStringLiteral("sat_app.ini checked: 2 lines read, 2 satellites found in the element sets, 2 problems"));
    EXPECT_TRUE(report.contains(at + QStringLiteral("analyzing TLE file .....")));
}

// The station's files are 8-bit text: a name byte outside ASCII stays that one byte from the
// element-set file to the selection, the log file name and the debug report.
TEST_F(SatelliteSelection, ALatin1NameKeepsItsBytesFromFileToLogNameAndDebugReport)
{
    QByteArray elements = FuncubeAndBsusat;
    // 0xE9 is é in Latin-1, so the name in the element set is "SAT" plus that single byte.
    elements.replace("BSUSAT", "SAT\xe9");
    dir.write(QStringLiteral("tle.txt"), elements);
    dir.write(QStringLiteral("conf.ini"),
              "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
                  + "\r\nMYCALL = DL\xe9X\r\nTLEFILE = tle.txt\r\n");
    const QString satName = QStringLiteral("SAT\u00e9");
    start(StationOptions{.noFilter = true, .satellite = satName});
    EXPECT_EQ(station->display().Combo1Items, (QStringList{QStringLiteral("FUNCUBE-1 (AO-73)"), satName}));
    EXPECT_EQ(station->display().Combo1Text, satName);
    EXPECT_EQ(station->view().selectedNorad(), QStringLiteral("43666"));
    EXPECT_EQ(station->view().callSign(), QStringLiteral("DL\u00e9X"));

    ASSERT_TRUE(waitConnected());
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 1; }));
    const QFileInfo log(station->display().Label3);
    EXPECT_TRUE(log.isFile());
    // The log directory is the satellite name, and the file name joins the date, the lower-cased
    // call sign and the lower-cased satellite name; lower-casing keeps é as é.
    EXPECT_EQ(log.filePath(), dir.file(QStringLiteral("SAT\u00e9/2022-09-19_dl\u00e9x_sat\u00e9.kss")));

    const QString report = station->writeDebugReport().path;
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("debug_DL\u00e9X_")));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains(" | DL\xe9X | ")); // the start-up line of the event log
    EXPECT_TRUE(content.contains("\r\nSAT\xe9\r\n1 43666U"));
    // 0xC3 is the UTF-8 lead byte for é, so its absence shows that the report was written as 8-bit
    // text, not UTF-8.
    EXPECT_FALSE(content.contains("\xc3"));
}

} // namespace
