// The antenna rotator's and the radio's lines below the file status line: there only when switched
// on, the window a line taller for each.
#include "windowfixture.h"

#include "fakedaemon.h"

#include <QLabel>

namespace {

using WindowDevices = Window;

TEST_F(WindowDevices, LinesOnlyWhenSwitchedOn)
{
    writeConf();
    startWithWindow();
    // The height with no devices, the base for the last check.
    const int plainHeight = window->centralWidget()->height();
    for (const char *name : {"RotatorLine", "RadioLine", "UplinkLine"})
        EXPECT_FALSE(element<QLabel>(name)->isVisible()) << name;
    // The window goes before the station it was built on, then both start again with devices.
    window.reset();
    station.reset();

    FakeDaemon rotator, radio;
    writeConf("ROTATOR = 127.0.0.1:" + QByteArray::number(rotator.port()) + "\r\nRIG = 127.0.0.1:"
              + QByteArray::number(radio.port()) + "\r\n");
    startWithWindow();
    const auto *rotatorLine = element<QLabel>("RotatorLine");
    const auto *radioLine = element<QLabel>("RadioLine");
    // Both lines must show values read back from the fake daemons before their text and place are
    // checked.
    ASSERT_TRUE(WaitFor([&] {
        return rotatorLine->text().contains(QStringLiteral("az 10.0 el 20.0"))
               && radioLine->text().contains(QStringLiteral("dial 145800000 Hz"));
    })) << rotatorLine->text().toStdString() << " / " << radioLine->text().toStdString();
    EXPECT_TRUE(rotatorLine->isVisible());
    EXPECT_TRUE(radioLine->text().startsWith("Radio 127.0.0.1:" + QString::number(radio.port()) + ": "));
    EXPECT_TRUE(rotatorLine->text().endsWith(QStringLiteral("; connected")));
    EXPECT_FALSE(element<QLabel>("UplinkLine")->isVisible());
    // Radio below rotator, rotator below the file status line.
    EXPECT_GT(radioLine->y(), rotatorLine->y());
    EXPECT_GT(rotatorLine->y(), element<QLabel>("Label3")->y());
    // Each line adds 240 twips, 16 pixels at 15 twips a pixel, so two lines make the area 32
    // pixels taller.
    EXPECT_EQ(window->centralWidget()->height(), plainHeight + 2 * 16);  // 240 twips a line
}

// Options -> Antenna: stop, park and follow again reach the rotator; the rotator's line says who
// has it.
TEST_F(WindowDevices, AntennaByHandFromTheOptionsMenu)
{
    FakeDaemon rotator;
    // The park place from conf.ini is expected on the wire as "+P 123.00 45.00".
    writeConf("ROTATOR = 127.0.0.1:" + QByteArray::number(rotator.port()) + "\r\nROTATOR_PARK = 123 45\r\n");
    startWithWindow();
    const auto *line = element<QLabel>("RotatorLine");
    ASSERT_TRUE(WaitFor([&] { return line->text().endsWith(QStringLiteral("; connected")); })) << line->text().toStdString();
    // Each command is checked twice: what the rotator received and what the line says.
    menuItem("MnuAntennaStop")->trigger();
    ASSERT_TRUE(WaitFor([&] { return rotator.received.contains("+S") && line->text().contains(", stopped by hand"); }))
        << line->text().toStdString();
    menuItem("MnuAntennaPark")->trigger();
    ASSERT_TRUE(WaitFor([&] { return rotator.received.contains("+P 123.00 45.00") && line->text().contains(", parked by hand"); }))
        << line->text().toStdString();
    menuItem("MnuAntennaFollow")->trigger();
    // Follow again clears any "by hand" note from the line.
    EXPECT_TRUE(WaitFor([&] { return !line->text().contains(" by hand"); })) << line->text().toStdString();
}

} // namespace
