// The pictures in docs/: the main window and the passes window of a station with a low-orbit pass in
// progress and a geostationary satellite listed. Run with TELLWICK_PICTURES=DIR to write them there.
#include "station/stationview.h"
#include "passes/unattended.h"
#include "window/passeswindow.h"
#include "windowfixture.h"

#include <QTableWidget>

namespace {

// Three element sets in two-line form, each under its name line with CRLF endings; the third,
// TW-GEO, is the one the test expects as "up all day".
const QByteArray ThreeSatellites = "ISS (ZARYA)\r\n"
    "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
    "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n"
    "AO-7\r\n"
    "1 07530U 74089B   22262.15413032 -.00000041  00000-0  51213-4 0  9998\r\n"
    "2 07530 101.8523 236.9478 0012312 134.6427 333.2012 12.53651927186631\r\n"
    "TW-GEO\r\n"
    "1 99001U 22001A   22262.00000000  .00000000  00000-0  00000-0 0  9998\r\n"
    "2 99001   0.0100   0.0000 0001000   0.0000  11.2840  1.00273791   100\r\n";

// Matches a row only when both its Status and Satellite cells equal the given texts exactly; an
// empty table gives false.
bool HasRow(const QTableWidget &table, const QString &status, const QString &satellite)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, PassesWindow::Status)->text() == status && table.item(row, PassesWindow::Satellite)->text() == satellite)
            return true;
    }
    return false;
}

TEST_F(Window, PicturesOfAStationWithALowOrbitPassInProgressAndAGeostationarySatellite)
{
    dir.write(QStringLiteral("sets.tle"), ThreeSatellites);
    const QByteArray port = QByteArray::number(kissPort());
    dir.write(QStringLiteral("sat_app.ini"), "ISS(ZARYA);127.0.0.1;" + port + ";soundmodem\r\nAO-7;127.0.0.1;" + port
                                                 + ";soundmodem\r\nTW-GEO;127.0.0.1;" + port + ";soundmodem\r\n");
    writeConf("TLEFILE = sets.tle\r\nSERVER = https://telemetry.example/submit\r\nFOLLOW_MIN_EL = 10\r\n");
    // A fixed UTC moment makes the passes, and so the pictures, the same on each run; the checks
    // below expect the ISS pass in progress then.
    clock.set(QDateTime(QDate(2022, 9, 19), QTime(18, 28, 5), QTimeZone::utc()));
    StationOptions options;
    options.satellite = QStringLiteral("ISS (ZARYA)");
    options.tcpClient = true;
    startWithWindow(options);
    // The Unattended runs on the same fixed clock, and its items are added to the window before it
    // starts.
    Unattended unattended(station->forPasses(), clock);
    window->addUnattendedItems(unattended);
    unattended.start(false);
    ASSERT_TRUE(waitConnected());
    // Three frames received, so the counters in the pictures are not zero.
    for (int i = 0; i < 3; ++i)
        sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3; }));

    menuItem("MnuPasses")->trigger();
    auto *passes = window->findChild<PassesWindow *>();
    ASSERT_NE(passes, nullptr);
    const auto *table = passes->findChild<QTableWidget *>(QStringLiteral("passesTable"));
    // The passes table fills only after its search, given up to ten seconds here.
    ASSERT_TRUE(WaitFor([&] { return table->rowCount() > 0; }, 10000));
    RunEventsFor(1100); // a tracking second for the labels and the sky view
    window->showPending();
    EXPECT_TRUE(HasRow(*table, QStringLiteral("in progress"), QStringLiteral("ISS (ZARYA)")));
    EXPECT_TRUE(HasRow(*table, QStringLiteral("up all day"), QStringLiteral("TW-GEO")));
    // Pictures are written only when the variable is set and not empty; a failed save fails the
    // test.
    if (!qEnvironmentVariableIsEmpty("TELLWICK_PICTURES")) {
        const QString to = qEnvironmentVariable("TELLWICK_PICTURES");
        EXPECT_TRUE(window->grab().save(to + QStringLiteral("/main-window.png")));
        EXPECT_TRUE(passes->grab().save(to + QStringLiteral("/passes-window.png")));
    }
    // The window is destroyed while the local Unattended still exists, the same order the keyboard
    // fixture keeps in TearDown.
    window.reset();
}

} // namespace
