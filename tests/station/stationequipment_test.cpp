// The station with an antenna rotator and a radio (fake daemons that stand still): the radio takes
// the selected satellite's line of radio.ini, says when there is none, and radio.ini's lines are
// checked with sat_app.ini and copied into the debug report.
#include "stationfixture.h"
#include "samplesets.h"
#include "equipment/stationequipment.h"
#include "station/stationview.h"

#include "fakedaemon.h"

#include <QFile>

namespace {

// The second satellite's element set, appended to tle.txt after the ISS so that radio.ini has two
// satellites to match.
const QByteArray Ao73 = FuncubeElementSet;

class StationEquipmentTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        dir.write(QStringLiteral("tle.txt"), QByteArray::fromStdString(IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n") + Ao73);
        // Three lines of radio.ini: the ISS written without the blank of its element-set name yet
        // still taken, FUNCUBE-1 with the passband "x", and GONE-1, which no element set names.
        dir.write(QStringLiteral("radio.ini"), "ISS(ZARYA);437800000;FM;15000;;\r\nFUNCUBE-1 (AO-73);145935000;USB;x\r\n"
                                               "GONE-1;437000000;FM\r\n");
        // ROTATOR and RIG point at the two fake daemons on the loopback address.
        writeConf("TLEFILE = tle.txt\r\nROTATOR = 127.0.0.1:" + QByteArray::number(rotator.port())
                  + "\r\nRIG = 127.0.0.1:" + QByteArray::number(radio.port()) + "\r\n");
        StationOptions options;
        options.satellite = QString::fromStdString(IssName);
        start(options);
    }

    // Asks the station for a satellite and waits until no selection runs and the view shows it;
    // false if that never happens.
    bool selected(const QString &name)
    {
        station->selectSatellite(name);
        return WaitFor([&] { return !station->isSelecting() && station->view().selectedName() == name; });
    }

    FakeDaemon rotator, radio;
};

TEST_F(StationEquipmentTest, RadioFollowsTheSelectionWithItsLineOfRadioIni)
{
    // The ISS line's mode and passband reach the radio, and the display names them; on failure,
    // what the daemon received is printed, joined by |.
    ASSERT_TRUE(WaitFor([&] { return radio.received.contains("+M FM 15000"); })) << radio.received.join('|').constData();
    ASSERT_TRUE(WaitFor([&] { return station->display().RadioLine.contains("FM for ISS (ZARYA)"); }))
        << station->display().RadioLine.toStdString();
    // Only the start of the frequency command is checked: any value whose digits begin with 437.
    EXPECT_TRUE(WaitFor([&] {
        return std::any_of(radio.received.begin(), radio.received.end(), [](const QByteArray &l) { return l.startsWith("+F 437"); });
    }));
    EXPECT_TRUE(station->display().RotatorLine.startsWith("Rotator 127.0.0.1:" + QString::number(rotator.port())));
    // Neither ROTATOR nor RIG is reported as an unknown conf.ini key.
    for (const QString &line : eventLog)
        EXPECT_FALSE(line.contains(QStringLiteral("unknown key"))) << line.toStdString();

    ASSERT_TRUE(selected(QStringLiteral("FUNCUBE-1 (AO-73)")));
    EXPECT_TRUE(WaitFor([&] {
        // The bad passband is named exactly once, with its radio.ini line.
        return eventLog.filter(QStringLiteral("radio.ini line 2: passband \"x\" is not a width in whole Hz: the radio is left as it is")).size() == 1;
    }));
    EXPECT_TRUE(WaitFor([&] { return station->display().RadioLine.contains(QStringLiteral("no frequency for FUNCUBE-1 (AO-73)")); }));
}

TEST_F(StationEquipmentTest, CheckAndDebugReportTakeRadioIni)
{
    const qsizetype before = eventLog.size();
    station->checkCatalogue();
    // Only the entries checkCatalogue added are kept for the checks.
    const QStringList report = eventLog.mid(before);
    EXPECT_EQ(report.filter(QStringLiteral(": analyzing radio.ini .....")).size(), 1);
    EXPECT_EQ(report.filter(QStringLiteral(": ?? -> radio.ini line 2: FUNCUBE-1 (AO-73);145935000;USB;x  (passband \"x\" is not a width in whole Hz)")).size(), 1);
    EXPECT_EQ(report.filter(QStringLiteral(": ?? -> radio.ini line 3: GONE-1  (not in the element sets)")).size(), 1);

    // The report copies the equipment's lines, so it is written only after the rotator and the
    // radio both have one.
    ASSERT_TRUE(WaitFor([&] { return station->equipment().lines().size() == 2; }));
    const DebugReportResult written = station->writeDebugReport();
    ASSERT_TRUE(written.error.isEmpty());
    QFile file(written.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // radio.ini is copied as it stands, CR LF included.
    EXPECT_TRUE(content.contains("GONE-1;437000000;FM\r\n"));
    EXPECT_TRUE(content.contains("\r\nRotator 127.0.0.1:" + QByteArray::number(rotator.port())));
    EXPECT_TRUE(content.contains("\r\nRadio 127.0.0.1:" + QByteArray::number(radio.port())));
}

} // namespace
