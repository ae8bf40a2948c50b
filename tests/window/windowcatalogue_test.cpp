// "make sat_app.ini file" from the window: an existing catalogue is replaced only after a Yes.
#include "windowfixture.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

TEST_F(Window, MakeAsksBeforeReplacingTheCatalogueAndKeepsTheOldOne)
{
    // A distinct line, so any rewrite of the catalogue shows.
    const QByteArray live = "BSUSAT;127.0.0.1;8100;sleep 30\r\n";
    dir.write(QStringLiteral("sat_app.ini"), live);
    dir.write(QStringLiteral("tle.txt"), "ISS (ZARYA)\r\n"
              "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
              "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n");
    writeConf("TLEFILE = tle.txt\r\n");
    startWithWindow();
    const auto askedBox = [this] {
        return window->findChild<QMessageBox *>(QStringLiteral("ReplaceCatalogueQuestion"));
    };

    // Command3 is the make command; with a catalogue present it must ask first.
    menuItem("Command3")->trigger();
    QMessageBox *box = askedBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("sat_app.ini exists \u2014 replace it? The old file is kept as sat_app.ini.bak"));
    // No leaves the catalogue untouched and writes no backup.
    box->button(QMessageBox::No)->click();
    RunEventsFor(20);
    EXPECT_EQ(askedBox(), nullptr);
    EXPECT_EQ(dir.read(QStringLiteral("sat_app.ini")), live);
    EXPECT_FALSE(dir.exists(QStringLiteral("sat_app.ini.bak")));

    menuItem("Command3")->trigger();
    ASSERT_NE(askedBox(), nullptr);
    // Yes moves the old file to sat_app.ini.bak and writes a new catalogue starting with the ISS
    // line from tle.txt.
    askedBox()->button(QMessageBox::Yes)->click();
    EXPECT_EQ(dir.read(QStringLiteral("sat_app.ini.bak")), live);
    EXPECT_TRUE(dir.read(QStringLiteral("sat_app.ini")).startsWith("ISS (ZARYA);localhost;8100;"));
    window->showPending();
    // The message pane's first line names the backup by its full path.
    EXPECT_TRUE(lines("Text3").first().endsWith(QStringLiteral("the old file is kept as ")
                                                + dir.file(QStringLiteral("sat_app.ini.bak"))));
}

} // namespace
