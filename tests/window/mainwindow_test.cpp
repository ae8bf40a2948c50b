// The main window's elements, their look, what they show of the station and what they send to it.
#include "window/statisticschart.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Two element sets in three-line form with CRLF line ends, written as the TLE file so that the
// satellite combo has two names to offer.
const QByteArray TwoSatellites = "ISS (ZARYA)\r\n"
    "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
    "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n"
    "TELLSAT-1\r\n"
    "1 43666U 18099AA  22262.10349537  .00002206  00000+0  18858-3 0  9990\r\n"
    "2 43666  97.5652 332.6574 0011797 134.7424 225.4774 14.99021457203414\r\n";

// One expected geometry: px is the element's rectangle in pixels, relative to the element named by
// within.
struct Place {
    const char *name;
    const char *within; // the places of elements on a tab count from the corner of SSTab1
    QRect px;
};

// Frame5 and Frame3 are the reference elements for the chart and for Label10, so those two are
// checked inside their frames.
const Place Places[] = {
    {"Check5", "Form1Client", {8, 8, 73, 17}},
    {"Shape2", "Form1Client", {88, 12, 17, 9}},
    {"Label2", "Form1Client", {112, 8, 305, 17}},
    {"Combo1", "Form1Client", {424, 0, 313, 28}},
    {"SSTab1", "Form1Client", {8, 32, 745, 361}},
    {"RichTextBox1", "SSTab1", {8, 32, 393, 321}},
    {"Label12", "SSTab1", {408, 32, 305, 17}},
    {"Frame3", "SSTab1", {408, 56, 329, 49}},
    {"Label10", "Frame3", {8, 24, 313, 17}},
    {"Label9", "SSTab1", {600, 112, 129, 17}},
    {"Check1", "SSTab1", {408, 136, 193, 17}},
    {"Check2", "SSTab1", {408, 152, 217, 13}},
    {"Check3", "SSTab1", {408, 168, 177, 13}},
    {"Label16", "SSTab1", {408, 192, 329, 137}},
    {"HealthLine", "SSTab1", {408, 332, 329, 17}},
    {"Check4", "SSTab1", {8, 32, 297, 13}},
    {"Command2", "SSTab1", {696, 32, 41, 17}},
    {"Frame5", "SSTab1", {8, 48, 729, 209}},
    {"MSChart1", "Frame5", {8, 8, 713, 193}},
    {"Label7", "SSTab1", {328, 264, 385, 17}},
    {"Text3", "SSTab1", {8, 280, 729, 73}},
    {"Text1", "SSTab1", {8, 32, 729, 321}},
    {"Label3", "Form1Client", {8, 400, 713, 17}},
};

TEST_F(Window, ElementsStandAtTheirPlacesOnAFixedClientArea)
{
    writeConf();
    startWithWindow();
    QWidget *client = element("Form1Client");
    // The client area is 756 by 426 pixels and starts just below the menu bar, so every place
    // listed is measured from under the menus.
    EXPECT_EQ(client->size(), QSize(756, 426));
    EXPECT_EQ(client->mapTo(window.get(), QPoint(0, 0)).y(), window->menuBar()->height());
    // Equal minimum and maximum sizes and no maximize button keep the window from being resized,
    // while it can still be minimized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    for (const Place &p : Places) {
        QWidget *w = element(p.name);
        QWidget *within = element(p.within);
        ASSERT_TRUE(w && within);
        // mapTo gives the element's top-left corner in its reference element's coordinates. A
        // mismatch prints the element's name.
        EXPECT_EQ(QRect(w->mapTo(within, QPoint(0, 0)), w->size()), p.px) << p.name;
    }
}

TEST_F(Window, TabsMenusTextsFontsAndColoursAreTheOperatorsOwn)
{
    writeConf();
    startWithWindow();
    auto *tabs = element<QTabWidget>("SSTab1");
    // There are three tabs and the first is shown at start. Switching to the second hides
    // RichTextBox1 and shows Text3, so those two panes sit on different tabs.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Tellwick"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("TLM Forwarder"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Debug"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(element("RichTextBox1")->isVisible());
    EXPECT_FALSE(element("Text3")->isVisible());
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(element("RichTextBox1")->isVisible());
    EXPECT_TRUE(element("Text3")->isVisible());

    // The texts as they read; "&" only underlines the letter that reaches an item from the keyboard.
    const auto shown = [](QString text) { return text.remove(u'&'); };
    QStringList menus;
    for (QAction *a : window->menuBar()->actions())
        menus.append(shown(a->text()));
    // The menu bar holds File, Options and Info in that order, with MnuInfo as the last action of
    // the bar.
    EXPECT_EQ(menus, (QStringList{"File", "Options", "Info"}));
    EXPECT_EQ(shown(menuItem("MenuFileExit")->text()), QStringLiteral("Exit"));
    EXPECT_EQ(shown(menuItem("MnuDebug")->text()), QStringLiteral("write debug file"));
    EXPECT_EQ(shown(menuItem("Command3")->text()), QStringLiteral("make sat_app.ini file"));
    EXPECT_EQ(shown(menuItem("Command1")->text()), QStringLiteral("check sat_app.ini file"));
    EXPECT_EQ(menuItem("MnuInfo"), window->menuBar()->actions().last());

    EXPECT_EQ(element<QCheckBox>("Check5")->text(), QStringLiteral("TCP client"));
    EXPECT_EQ(element<QCheckBox>("Check1")->text(), QStringLiteral("filter if the satellite is not visible"));
    EXPECT_TRUE(element<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(element<QCheckBox>("Check3")->text(), QStringLiteral("suppress output"));
    EXPECT_EQ(element<QPushButton>("Command2")->text(), QStringLiteral("CLR"));
    EXPECT_EQ(element("MSChart1")->toolTip(), QStringLiteral("graphical value"));

    // QFontInfo reports the family that font matching actually produced, not the one requested, so
    // the window must really be drawn in Liberation Sans at 8.25 points.
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xF0F0F0));
    EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(window->font().pointSizeF(), 8.25);
    // The panes that show packet text use a fixed-pitch font at the window's size.
    for (const char *mono : {"RichTextBox1", "Text1", "Label16"}) {
        EXPECT_TRUE(QFontInfo(element(mono)->font()).fixedPitch()) << mono;
        EXPECT_DOUBLE_EQ(element(mono)->font().pointSizeF(), 8.25) << mono;
    }
    auto *combo = element<QComboBox>("Combo1");
    EXPECT_FALSE(combo->isEditable());
    // The combo uses a 12-point bold font, and its list text and its chosen entry share the colour
    // 0x004040.
    EXPECT_DOUBLE_EQ(combo->font().pointSizeF(), 12);
    EXPECT_TRUE(combo->font().bold());
    EXPECT_EQ(combo->palette().color(QPalette::Text), QColor(0x004040));
    EXPECT_EQ(combo->palette().color(QPalette::ButtonText), QColor(0x004040)); // the chosen entry
    // Tab pages take the window's colour: a spot of the Tellwick page with nothing on it.
    tabs->setCurrentIndex(0);
    // grab renders the tab widget off screen, and the pixel at (600, 345) of that image must carry
    // the window colour.
    EXPECT_EQ(tabs->grab().toImage().pixelColor(600, 345), QColor(0xF0F0F0));
    EXPECT_DOUBLE_EQ(element("Label12")->font().pointSizeF(), 9.75);
    EXPECT_EQ(TextColour(element("Label12")), QColor(0x0000FF));
    EXPECT_TRUE(element("Frame3")->font().bold());
    EXPECT_FALSE(element("Label10")->font().bold());
    for (const char *grey : {"Label2", "Frame3"})
        EXPECT_EQ(TextColour(element(grey)), QColor(0x808080)) << grey;
    for (const char *silver : {"Label9", "Label3"})
        EXPECT_EQ(TextColour(element(silver)), QColor(0xC0C0C0)) << silver;
    // Label7 and Label9 align their text to the right.
    for (const char *right : {"Label7", "Label9"})
        EXPECT_TRUE(element<QLabel>(right)->alignment() & Qt::AlignRight) << right;

    // Text3 is a read-only, frameless pane drawn in 0x808080 on the window colour. Text1 shares
    // its always-on scroll bars but stays editable.
    auto *log = element<QPlainTextEdit>("Text3");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(log->palette().color(QPalette::Text), QColor(0x808080));
    EXPECT_EQ(log->palette().color(QPalette::Base), QColor(0xF0F0F0));
    for (const char *both : {"Text3", "Text1"}) {
        auto *pane = element<QPlainTextEdit>(both);
        EXPECT_EQ(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << both;
        EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << both;
    }
    EXPECT_FALSE(element<QPlainTextEdit>("Text1")->isReadOnly());
}

TEST_F(Window, ShowsTheStationAfterStartUpAndAsTheConnectionChanges)
{
    // The configured server URL shows up in the window title after the arrow.
    writeConf("SERVER = http://127.0.0.1:1/submit\r\n");
    startWithWindow();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Tellwick+ (Quillon) Ver. 1.4.2 -> http://127.0.0.1:1/submit"));
    EXPECT_EQ(element<QGroupBox>("Frame3")->title(), QStringLiteral("Satellite at QTH of N0CALL"));
    // All counters on the status line start at zero.
    EXPECT_EQ(element<QLabel>("Label7")->text(),
              QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    auto *chart = element<StatisticsChart>("MSChart1");
    EXPECT_EQ(chart->categoryLabel(), QStringLiteral("timestamp"));
    // The chart has five series named in this order, and its category axis starts out labelled
    // timestamp.
    const QStringList names = {"RX", "Total HTTP", "Total HTTP OK", "Total HTTP FAIL", "Buffer"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chart->seriesName(i), names[i]);

    // Label2 reads the station's address and port with Connected once the link is up; the wait
    // allows up to 3000 ms.
    const QString connected = QStringLiteral("127.0.0.1:%1 -> Connected").arg(kissPort());
    ASSERT_TRUE(WaitFor([&] { return element<QLabel>("Label2")->text() == connected; }, 3000));
    // The connection lamp Shape2 shows 0x00FF00 as its palette's window colour.
    EXPECT_EQ(element("Shape2")->palette().color(QPalette::Window), QColor(0x00FF00));
    // The pane reads as the station's event log does, newest entry first.
    EXPECT_EQ(element<QPlainTextEdit>("Text3")->toPlainText() + u'\n',
              station->eventLogText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n');
    // The connected message is the first line of Text3, since the newest entry comes first.
    EXPECT_EQ(lines("Text3").first(), connected);
}

TEST_F(Window, TrackingLinesShowBoldGreenWhileTheSatelliteIsUp)
{
    // A geostationary satellite over the station's longitude, about 30 degrees up.
    dir.write(QStringLiteral("tle.txt"),
              "TW1SAT\r\n"
              "1 99999U 22001A   22262.50000000  .00000000  00000-0  00000-0 0  9999\r\n"
              "2 99999   0.0100   0.0000 0001000   0.0000 191.7768  1.00273791   109\r\n");
    // TLEFILE points the station at the single element set written into the station directory.
    writeConf("TLEFILE = tle.txt\r\n");
    startWithWindow();
    auto *label10 = element<QLabel>("Label10");
    // Waits up to 3 s for an elevation starting with 3 in Label10, and prints the label's text if
    // it never appears.
    ASSERT_TRUE(WaitFor([&] { return label10->text().contains(QStringLiteral("El: 3")); }, 3000))
        << label10->text().toStdString();
    EXPECT_TRUE(label10->font().bold());
    EXPECT_EQ(TextColour(label10), QColor(0x006400));
    // Label12 and Label9 show exactly the station's display model, and Label12 ends with a UTC
    // marker.
    EXPECT_EQ(element<QLabel>("Label12")->text(), station->display().Label12);
    EXPECT_TRUE(element<QLabel>("Label12")->text().endsWith(QStringLiteral(" UTC")));
    EXPECT_EQ(element<QLabel>("Label9")->text(), station->display().Label9);
}

TEST_F(Window, TheOperatorsSatellitePickGoesToTheStationAndTheModelsDoesNot)
{
    dir.write(QStringLiteral("tle.txt"), TwoSatellites);
    writeConf("TLEFILE = tle.txt\r\n");
    startWithWindow();
    auto *combo = element<QComboBox>("Combo1");
    // Both names from the TLE file are listed, and the first is chosen at start.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("ISS (ZARYA)"));
    RunEventsFor(1100); // a tick or two of display updates
    EXPECT_EQ(selections, 1) << "only the start-up selection";

    // A Down key sent straight to the combo moves to the next entry as an operator would. The
    // station's display then names TELLSAT-1, and Check4's caption ends with 43666.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    ASSERT_TRUE(WaitFor([&] { return station->display().Combo1Text == QStringLiteral("TELLSAT-1"); }));
    ASSERT_TRUE(WaitFor([&] { return station->display().Check4Caption.endsWith(QStringLiteral("43666")); }));
    window->showPending();
    EXPECT_EQ(element<QCheckBox>("Check4")->text(), station->display().Check4Caption);
    EXPECT_EQ(combo->currentText(), QStringLiteral("TELLSAT-1"));
    RunEventsFor(1100);
    // Only the operator's key counted as a second selection; the ticks in between added none.
    EXPECT_EQ(selections, 2);
}

TEST_F(Window, ClicksGoToTheStationAndClrResetsStatusLineAndChart)
{
    writeConf();
    startWithWindow(NoFilter());
    ASSERT_TRUE(waitConnected());
    // Each click flips the station's Check3 flag, so two clicks bring it back to false.
    element<QCheckBox>("Check3")->click();
    EXPECT_TRUE(station->display().Check3);
    element<QCheckBox>("Check3")->click();
    EXPECT_FALSE(station->display().Check3);
    element<QCheckBox>("Check1")->click();
    EXPECT_TRUE(station->display().Check1);

    // One sample KISS frame sets RX packets to 1 and adds Packet number 1 to RichTextBox1. It also
    // adds one line to Text1 and sets the chart's category label to 12:34:56.
    sendKiss(SampleFrame);
    auto *label7 = element<QLabel>("Label7");
    ASSERT_TRUE(WaitFor([&] { return label7->text().startsWith(QStringLiteral("RX packets: 1 |")); }));
    EXPECT_TRUE(element<QPlainTextEdit>("RichTextBox1")->toPlainText().contains(QStringLiteral("Packet number 1")));
    EXPECT_EQ(lines("Text1").size(), 1);
    auto *chart = element<StatisticsChart>("MSChart1");
    EXPECT_EQ(chart->value(0), 1);
    EXPECT_EQ(chart->categoryLabel(), QStringLiteral("12:34:56"));

    // CLR zeroes the status line and the chart. The 1100 ms of display ticks that follow must not
    // bring the old values back.
    element<QPushButton>("Command2")->click();
    window->showPending();
    EXPECT_EQ(label7->text(), QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    EXPECT_EQ(chart->value(0), 0);
    RunEventsFor(1100); // display updates of the ticks leave the reset chart alone
    EXPECT_EQ(chart->value(0), 0);

    // The same second again: the data are what they were before CLR, yet the chart shows them.
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return chart->value(0) == 1; }));
    // CLR did not empty Text1, so the second frame makes it two lines.
    EXPECT_EQ(lines("Text1").size(), 2);
}

TEST_F(Window, PicturesOfEveryTabAndOfTheAboutWindowForALook)
{
    writeConf();
    startWithWindow(NoFilter());
    ASSERT_TRUE(waitConnected());
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return !lines("Text1").first().isEmpty(); }));
    // Pictures are saved next to the test binary, one per tab plus one of the about window; each
    // grab of the window is 756 pixels wide, the client area's width.
    const QString dirPath = QCoreApplication::applicationDirPath();
    for (int tab = 0; tab < 3; ++tab) {
        element<QTabWidget>("SSTab1")->setCurrentIndex(tab);
        const QPixmap picture = window->grab();
        EXPECT_EQ(picture.width(), 756);
        EXPECT_TRUE(picture.save(dirPath + QStringLiteral("/mainwindow-tab%1.png").arg(tab)));
    }
    // Triggering MnuInfo opens exactly one visible about window.
    menuItem("MnuInfo")->trigger();
    ASSERT_EQ(visibleAboutWindows().size(), 1);
    EXPECT_TRUE(visibleAboutWindows().first()->grab().save(dirPath + QStringLiteral("/aboutwindow.png")));
}

} // namespace
