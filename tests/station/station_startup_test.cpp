// Start-up and the supervision of the KISS connection, against a real KISS server.
#include "station/stationview.h"
#include "stationfixture.h"

#include <QDir>

#include <functional>

namespace {

using StartUp = StationFixture;

TEST_F(StartUp, WritesTheConfigurationAndTheClientLinesNewestFirst)
{
    // Port 1 on the loopback host is only a SERVER value here; the test checks how it is echoed
    // into the log, the caption and the client line.
    writeConf("SERVER = http://127.0.0.1:1/submit\r\n");
    start();
    // Every event-log line starts with this fixed timestamp from the test clock, so whole lines
    // can be compared exactly.
    const QString ts = QStringLiteral("2022-09-19 12:34:56.789: ");
    const QString port = QString::number(kissPort());
    // Below the block of what this station still lacks, said last.
    QStringList lines = station->eventLogText().split(QStringLiteral("\r\n"));
    // Drops the block that lists what the station still lacks (its header and its ":   - " items),
    // so that the client lines come first; newest first means the port line, logged last, leads.
    lines.removeIf([](const QString &l) { return l.contains(QStringLiteral(":   - ")) || l.contains(QStringLiteral("not set up yet")); });
    const QStringList top = lines.mid(0, 3);
    EXPECT_EQ(top, (QStringList{ts + QStringLiteral("Winsock RemotePort: ") + port,
                                ts + QStringLiteral("Winsock RemoteHost: 127.0.0.1"),
                                ts + QStringLiteral("127.0.0.1:") + port
                                    + QStringLiteral(" | http://127.0.0.1:1/submit | N0CALL | 52.52 | 13.40")}));
    const DisplayModel &d = station->display();
    // The caption ends with the SERVER value written above.
    EXPECT_EQ(d.Form1Caption, QStringLiteral("Tellwick+ (Quillon) Ver. 1.4.2 -> http://127.0.0.1:1/submit"));
    EXPECT_EQ(d.Frame3Caption, QStringLiteral("Satellite at QTH of N0CALL"));
    EXPECT_EQ(d.Label2, QStringLiteral("[127.0.0.1:") + port + u']');
    EXPECT_EQ(d.Label7, QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    EXPECT_EQ(d.Chart[0][1], QStringLiteral("Total RX"));
    EXPECT_EQ(d.Chart[1][1], QStringLiteral("timestamp"));
    // Check4 starts unticked when conf.ini does not set it.
    EXPECT_FALSE(d.Check4);
}

TEST_F(StartUp, ConnectsWhatever_TcpClient_ShowsAndTheFirstTickLogsTheLineOnce)
{
    writeConf();
    start();
    ASSERT_TRUE(waitConnected());
    const QString line = QStringLiteral("127.0.0.1:%1 -> Connected").arg(kissPort());
    ASSERT_TRUE(WaitFor([&] { return eventLogHas(line); }, 3000));
    // Once connected, Shape2 holds this colour value; the error and closed states below use
    // others.
    EXPECT_EQ(station->display().Shape2, 0x00FF00u);
    // 1300 ms lets at least one 1 s tick pass; the count stays at one, so the tick does not log
    // the line a second time.
    RunEventsFor(1300);
    EXPECT_EQ(eventLog.count(line), 1);
}

// A typo in a key or a value without its number is named once, with its line; the rest applies.
TEST_F(StartUp, UnknownKeysAndUnreadableValuesAreNamedOnceWithTheirLine)
{
    writeConf("QTH_LATT = 52.5\r\nUPLOAD_PARALLEL = many\r\n");
    start();
    const QString ts = QStringLiteral("2022-09-19 12:34:56.789: ");
    EXPECT_EQ(eventLog.count(ts + QStringLiteral("conf.ini line 6: unknown key QTH_LATT")), 1);
    EXPECT_EQ(eventLog.count(ts + QStringLiteral("conf.ini line 7: UPLOAD_PARALLEL \"many\" is not a number")), 1);
    // Exactly two conf.ini lines are named, so no other key of the default file is reported.
    EXPECT_EQ(eventLog.filter(QStringLiteral("conf.ini line")).size(), 2);
    // The bad entries are skipped and the rest of the configuration still applies, so the station
    // still connects.
    ASSERT_TRUE(waitConnected());
}

TEST_F(StartUp, WithoutConfIniNothingHappens)
{
    // No conf.ini is written: startUp reports failure and logs nothing at all.
    station = std::make_unique<Station>(clock, StationOptions{dir.path()});
    EXPECT_FALSE(station->startUp());
    EXPECT_TRUE(station->eventLogText().isEmpty());
}

TEST_F(StartUp, AnEmptyConfIniStartsWithEveryDefault)
{
    dir.write(QStringLiteral("conf.ini"), "");
    start();
    EXPECT_TRUE(station->display().Form1Caption.isEmpty());
    // With every default the remote port is 0.
    EXPECT_TRUE(eventLog.contains(QStringLiteral("2022-09-19 12:34:56.789: Winsock RemotePort: 0")));
    // No FILE_PATH: the logs go to the station directory (SatelliteSelection.ALatin1Name… finds one there).
    EXPECT_FALSE(station->view().confSettings().FilePath);
}

// Files that cannot be read leave the station on its defaults, as before, but never silently.
TEST_F(StartUp, UnreadableFilesAreNamedInTheEventLog)
{
    struct Case {
        const char *what;
        std::function<void(TempStation &)> prepare;
        QString expected;
    };
    // Each expected text takes the station directory for %1 in the check below.
    const Case cases[] = {
        {"conf.ini is a directory", [](TempStation &d) { QDir(d.path()).mkdir(QStringLiteral("conf.ini")); },
         QStringLiteral("conf.ini not read, running on defaults: %1/conf.ini: is a directory")},
        {"element-set file missing",
         [](TempStation &d) { d.write(QStringLiteral("conf.ini"), "TLEFILE = gone.txt\r\n"); },
         QStringLiteral("element sets not read: %1/gone.txt: no such file")},
        {"element-set file is a directory",
         [](TempStation &d) {
             d.write(QStringLiteral("conf.ini"), "TLEFILE = tle\r\n");
             QDir(d.path()).mkdir(QStringLiteral("tle"));
         },
         QStringLiteral("element sets not read: %1/tle: is a directory")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case keeps each case's files away from the others.
        TempStation here;
        c.prepare(here);
        Station station(clock, StationOptions{here.path()});
        QStringList told;
        // mid(25) strips the 25-character timestamp prefix "2022-09-19 12:34:56.789: ".
        QObject::connect(&station, &Station::eventLogAdded, [&told](const QString &e) { told.append(e.mid(25)); });
        // Unreadable files do not stop start-up; it still succeeds on defaults.
        ASSERT_TRUE(station.startUp());
        // On failure the stream prints every line that was told.
        EXPECT_TRUE(told.contains(c.expected.arg(here.path()))) << told.join(u'\n').toStdString();
    }
}

// A bad set in the element-set file costs that satellite only: it is named with its line and
// reason, and the others are listed and selected as before.
TEST_F(StartUp, ABadElementSetIsNamedAndTheOthersListed)
{
    // The file starts with a byte-order mark and a trailing tab after the first name; AO-7's first
    // element line is two columns short, and ZETA reuses the ISS element set.
    dir.write(QStringLiteral("tle.txt"),
              "\xEF\xBB\xBFISS (ZARYA)\t\r\n"
              "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
              "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n"
              "AO-7\r\n"
              "1 07530U 74089B   22262.50000000 -.00000030  00000+0  10000-3 0  99\r\n"
              "2 07530 101.9000 230.0000 0012000 200.0000 160.0000 12.53600000 10003\r\n"
              "ZETA\r\n"
              "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
              "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n");
    writeConf("TLEFILE = tle.txt\r\n");
    start();
    // AO-7 is left out of the list while the sets before and after it remain.
    EXPECT_EQ(station->display().Combo1Items, (QStringList{QStringLiteral("ISS (ZARYA)"), QStringLiteral("ZETA")}));
    // The first listed satellite is the one selected.
    EXPECT_EQ(station->view().selectedNorad(), QStringLiteral("25544"));
    EXPECT_TRUE(eventLogHas(QStringLiteral("2022-09-19 12:34:56.789: ") + dir.file(QStringLiteral("tle.txt"))
                            + QStringLiteral(" line 5: \"AO-7\" skipped: first element line is cut short (67 of 69 columns)")))
        << eventLog.join(u'\n').toStdString();
}

using Supervision = StationFixture;

TEST_F(Supervision, ReconnectsAfterThePeerClosesWhenTcpClientIsTicked)
{
    writeConf();
    // tcpClient makes the station restore a lost link by itself.
    start(StationOptions{.tcpClient = true});
    ASSERT_TRUE(waitConnected());
    const QString prefix = QStringLiteral("127.0.0.1:%1 -> ").arg(kissPort());
    ASSERT_TRUE(WaitFor([&] { return eventLogHas(prefix + QStringLiteral("Connected")); }, 3000));
    // The server side closes the first accepted connection.
    peers.first()->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return eventLogHas(prefix + QStringLiteral("Peer is closing the connection")); }, 3000));
    // A second accepted peer and a second "Connected" line show that the station reconnected.
    ASSERT_TRUE(WaitFor([&] { return peers.size() == 2 && eventLog.count(prefix + QStringLiteral("Connected")) == 2; }, 4000));
}

// A soundmodem that starts after the program is found: "Error" is tried again with growing pauses,
// and the event log tells each change of state once, not each try; the error says why and when the
// next try comes.
TEST_F(Supervision, TriesAgainFromErrorUntilTheSoundmodemListens)
{
    // A port with no listener yet, so the first tries are refused.
    const quint16 late = HttpTestServer::ClosedPort();
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(late) + "\r\n");
    start(StationOptions{.tcpClient = true});
    const QString prefix = QStringLiteral("127.0.0.1:%1 -> ").arg(late);
    // The error line is matched whole, including the promised pause schedule.
    const QString error = prefix + QStringLiteral("Error: Connection refused; next try in 1 s, then at growing pauses up to 30 s");
    ASSERT_TRUE(WaitFor([&] { return eventLogHas(error); }, 3000));
    EXPECT_EQ(station->display().Shape2, 0xFF0000u);
    RunEventsFor(3500); // tries after 1 s and 2 s fail too

    QTcpServer soundmodem;
    // Only now does something listen on the port the station keeps trying.
    ASSERT_TRUE(soundmodem.listen(QHostAddress::LocalHost, late));
    // Up to 8 s, because the pause between tries has grown by the time the listener appears.
    ASSERT_TRUE(WaitFor([&] { return station->link().state() == KissState::Connected; }, 8000));
    ASSERT_TRUE(WaitFor([&] { return eventLogHas(prefix + QStringLiteral("Connected")); }, 2000));
    QStringList connectionLines;
    for (const QString &e : eventLog) {
        if (e.startsWith(prefix))
            connectionLines.append(e.mid(prefix.size()));
    }
    // Several failed tries still produce only one error line, followed by the single "Connected".
    EXPECT_EQ(connectionLines, (QStringList{error.mid(prefix.size()), QStringLiteral("Connected")}));
}

TEST_F(Supervision, TickingTcpClientOffClosesAndDoesNotReconnect)
{
    writeConf();
    start(StationOptions{.tcpClient = true});
    ASSERT_TRUE(waitConnected());
    // Closing happens within the call: state, label and shape are checked without waiting.
    station->setKeepConnected(false);
    EXPECT_EQ(station->link().state(), KissState::Closed);
    EXPECT_EQ(station->display().Label2, QStringLiteral("Closed"));
    EXPECT_EQ(station->display().Shape2, 0xC0C0C0u);
    RunEventsFor(1300);
    // After a tick there is still only the one peer, so nothing reconnected.
    EXPECT_EQ(peers.size(), 1);
    EXPECT_EQ(station->link().state(), KissState::Closed);
}

TEST_F(Supervision, TickingTcpClientOnMakesTheConnectionAgain)
{
    writeConf();
    // Started without tcpClient, yet connected.
    start();
    ASSERT_TRUE(waitConnected());
    station->setKeepConnected(true);
    // Right after the call, Label2 no longer holds text containing "->".
    EXPECT_FALSE(station->display().Label2.contains(QStringLiteral("->")));
    // Ticking it on opens a new connection, which the server sees as a second peer.
    ASSERT_TRUE(WaitFor([&] { return peers.size() == 2 && station->link().state() == KissState::Connected; }));
}

} // namespace
