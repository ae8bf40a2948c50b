// The main window and the About window, offscreen, on a real station with a real KISS server.
#include "mainwindow.h"
#include "programstate.h"
#include "statisticschart.h"
#include "stationfixture.h"
#include "textpanes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>

namespace {

const QByteArray TwoSatellites = "ISS (ZARYA)\r\n"
    "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9994\r\n"
    "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359707\r\n"
    "TELLSAT-1\r\n"
    "1 43666U 18099AA  22262.10349537  .00002206  00000+0  18858-3 0  9991\r\n"
    "2 43666  97.5652 332.6574 0011797 134.7424 225.4774 14.99021457203411\r\n";

StationOptions NoFilter()
{
    StationOptions options;
    options.noFilter = true;
    return options;
}

QColor TextColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

class Window : public StationFixture {
protected:
    // The window exists before the start-up sequence runs, as in the program.
    void startWithWindow(StationOptions options = {})
    {
        options.stationDir = dir.path();
        station = std::make_unique<Station>(clock, options);
        window = std::make_unique<MainWindow>(*station);
        QObject::connect(station.get(), &Station::eventLogAdded,
                         [this](const QString &entry) { eventLog.append(entry); });
        QObject::connect(station.get(), &Station::receptionDisplaysCleared,
                         [this] { ++selections; });
        bool finished = false;
        QObject::connect(station.get(), &Station::startUpFinished, [&finished] { finished = true; });
        ASSERT_TRUE(station->startUp());
        ASSERT_TRUE(WaitFor([&] { return finished; }));
        window->show();
    }

    template <class Widget = QWidget>
    Widget *element(const char *name) const
    {
        auto *found = window->findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QAction *menuItem(const char *name) const { return element<QAction>(name); }

    QList<QWidget *> visibleAboutWindows() const
    {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("Info") && w->isVisible())
                found.append(w);
        }
        return found;
    }

    QStringList lines(const char *pane) const
    {
        return element<QPlainTextEdit>(pane)->toPlainText().split(u'\n');
    }

    QString confIni() const { return QString::fromLatin1(dir.read(QStringLiteral("conf.ini"))); }

    std::unique_ptr<MainWindow> window;
    int selections = 0;
};

struct Place {
    const char *name;
    const char *within; // the places of elements on a tab count from the corner of SSTab1
    QRect px;
};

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
    EXPECT_EQ(client->size(), QSize(756, 426));
    EXPECT_EQ(client->mapTo(window.get(), QPoint(0, 0)).y(), window->menuBar()->height());
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    for (const Place &p : Places) {
        QWidget *w = element(p.name);
        QWidget *within = element(p.within);
        ASSERT_TRUE(w && within);
        EXPECT_EQ(QRect(w->mapTo(within, QPoint(0, 0)), w->size()), p.px) << p.name;
    }
}

TEST_F(Window, TabsMenusTextsFontsAndColoursAreTheOperatorsOwn)
{
    writeConf();
    startWithWindow();
    auto *tabs = element<QTabWidget>("SSTab1");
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

    QStringList menus;
    for (QAction *a : window->menuBar()->actions())
        menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{"File", "Options", "Info"}));
    EXPECT_EQ(menuItem("MenuFileExit")->text(), QStringLiteral("Exit"));
    EXPECT_EQ(menuItem("MnuDebug")->text(), QStringLiteral("write debug file"));
    EXPECT_EQ(menuItem("Command3")->text(), QStringLiteral("make sat_app.ini file"));
    EXPECT_EQ(menuItem("Command1")->text(), QStringLiteral("check sat_app.ini file"));
    EXPECT_EQ(menuItem("MnuInfo"), window->menuBar()->actions().last());

    EXPECT_EQ(element<QCheckBox>("Check5")->text(), QStringLiteral("TCP client"));
    EXPECT_EQ(element<QCheckBox>("Check1")->text(), QStringLiteral("filter if the satellite is not visible"));
    EXPECT_TRUE(element<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(element<QCheckBox>("Check3")->text(), QStringLiteral("suppress output"));
    EXPECT_EQ(element<QPushButton>("Command2")->text(), QStringLiteral("CLR"));
    EXPECT_EQ(element("MSChart1")->toolTip(), QStringLiteral("graphical value"));

    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xF0F0F0));
    EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(window->font().pointSizeF(), 8.25);
    for (const char *mono : {"RichTextBox1", "Text1", "Label16"}) {
        EXPECT_TRUE(QFontInfo(element(mono)->font()).fixedPitch()) << mono;
        EXPECT_DOUBLE_EQ(element(mono)->font().pointSizeF(), 8.25) << mono;
    }
    auto *combo = element<QComboBox>("Combo1");
    EXPECT_FALSE(combo->isEditable());
    EXPECT_DOUBLE_EQ(combo->font().pointSizeF(), 12);
    EXPECT_TRUE(combo->font().bold());
    EXPECT_EQ(combo->palette().color(QPalette::Text), QColor(0x004040));
    EXPECT_DOUBLE_EQ(element("Label12")->font().pointSizeF(), 9.75);
    EXPECT_EQ(TextColour(element("Label12")), QColor(0x0000FF));
    EXPECT_TRUE(element("Frame3")->font().bold());
    EXPECT_FALSE(element("Label10")->font().bold());
    for (const char *grey : {"Label2", "Frame3"})
        EXPECT_EQ(TextColour(element(grey)), QColor(0x808080)) << grey;
    for (const char *silver : {"Label9", "Label3"})
        EXPECT_EQ(TextColour(element(silver)), QColor(0xC0C0C0)) << silver;
    for (const char *right : {"Label7", "Label9"})
        EXPECT_TRUE(element<QLabel>(right)->alignment() & Qt::AlignRight) << right;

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
    writeConf("SERVER = http://127.0.0.1:1/submit\r\n");
    startWithWindow();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Tellwick+ (Quillon) Ver. 1.4.2 -> http://127.0.0.1:1/submit"));
    EXPECT_EQ(element<QGroupBox>("Frame3")->title(), QStringLiteral("Satellite at QTH of N0CALL"));
    EXPECT_EQ(element<QLabel>("Label7")->text(),
              QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    auto *chart = element<StatisticsChart>("MSChart1");
    EXPECT_EQ(chart->categoryLabel(), QStringLiteral("timestamp"));
    const QStringList names = {"RX", "Total HTTP", "Total HTTP OK", "Total HTTP FAIL", "Buffer"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chart->seriesName(i), names[i]);

    const QString connected = QStringLiteral("127.0.0.1:%1 -> Connected").arg(kissPort());
    ASSERT_TRUE(WaitFor([&] { return element<QLabel>("Label2")->text() == connected; }, 3000));
    EXPECT_EQ(element("Shape2")->palette().color(QPalette::Window), QColor(0x00FF00));
    // The pane reads as the station's event log does, newest entry first.
    EXPECT_EQ(element<QPlainTextEdit>("Text3")->toPlainText() + u'\n',
              station->eventLogText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n');
    EXPECT_EQ(lines("Text3").first(), connected);
}

TEST_F(Window, PlaceFromConfIniAndThePositionWrittenBackAtExit)
{
    writeConf("LEFT = 1500\r\nTOP = 930\r\n");
    startWithWindow();
    EXPECT_EQ(window->pos(), QPoint(100, 62));
    menuItem("MnuInfo")->trigger();
    menuItem("MnuInfo")->trigger();
    ASSERT_EQ(visibleAboutWindows().size(), 1);

    window->move(200, 100);
    menuItem("MenuFileExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(visibleAboutWindows().isEmpty()) << "a full close takes the About window along";
    EXPECT_TRUE(confIni().contains(QStringLiteral("LEFT = 3000\r\nTOP = 1500\r\n"))) << confIni().toStdString();
    EXPECT_EQ(station->kissState(), 0);
}

TEST_F(Window, TheOperatorsSatellitePickGoesToTheStationAndTheModelsDoesNot)
{
    dir.write(QStringLiteral("tle.txt"), TwoSatellites);
    writeConf("TLEFILE = tle.txt\r\n");
    startWithWindow();
    auto *combo = element<QComboBox>("Combo1");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("ISS (ZARYA)"));
    RunEventsFor(1100); // a tick or two of display updates
    EXPECT_EQ(selections, 1) << "only the start-up selection";

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    ASSERT_TRUE(WaitFor([&] { return station->display().Combo1Text == QStringLiteral("TELLSAT-1"); }));
    ASSERT_TRUE(WaitFor([&] { return station->display().Check4Caption.endsWith(QStringLiteral("43666")); }));
    EXPECT_EQ(element<QCheckBox>("Check4")->text(), station->display().Check4Caption);
    EXPECT_EQ(combo->currentText(), QStringLiteral("TELLSAT-1"));
    RunEventsFor(1100);
    EXPECT_EQ(selections, 2);
}

TEST_F(Window, ClicksGoToTheStationAndClrResetsStatusLineAndChart)
{
    writeConf();
    startWithWindow(NoFilter());
    ASSERT_TRUE(waitConnected());
    element<QCheckBox>("Check3")->click();
    EXPECT_TRUE(station->display().Check3);
    element<QCheckBox>("Check3")->click();
    EXPECT_FALSE(station->display().Check3);
    element<QCheckBox>("Check1")->click();
    EXPECT_TRUE(station->display().Check1);

    sendKiss(SampleFrame);
    auto *label7 = element<QLabel>("Label7");
    ASSERT_TRUE(WaitFor([&] { return label7->text().startsWith(QStringLiteral("RX packets: 1 |")); }));
    EXPECT_TRUE(element<QPlainTextEdit>("RichTextBox1")->toPlainText().contains(QStringLiteral("Packet number 1")));
    EXPECT_EQ(lines("Text1").size(), 1);
    auto *chart = element<StatisticsChart>("MSChart1");
    EXPECT_EQ(chart->value(0), 1);
    EXPECT_EQ(chart->categoryLabel(), QStringLiteral("12:34:56"));

    element<QPushButton>("Command2")->click();
    EXPECT_EQ(label7->text(), QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 0"));
    EXPECT_EQ(chart->value(0), 0);
    RunEventsFor(1100); // display updates of the ticks leave the reset chart alone
    EXPECT_EQ(chart->value(0), 0);

    clock.advanceMs(1000);
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return chart->value(0) == 1; }));
    EXPECT_EQ(chart->categoryLabel(), QStringLiteral("12:34:57"));
    EXPECT_EQ(lines("Text1").size(), 2);
}

TEST_F(Window, EventLogShowsTheNewestEntryOnTopAndKeepsItsBound)
{
    writeConf();
    startWithWindow();
    for (const char *entry : {"A", "B", "C"})
        emit station->eventLogAdded(QLatin1String(entry));
    EXPECT_EQ(lines("Text3").mid(0, 3), (QStringList{"C", "B", "A"}));

    for (int i = 1; i <= PaneLineLimit + 5; ++i)
        emit station->eventLogAdded(QString::number(i));
    const QStringList kept = lines("Text3");
    ASSERT_EQ(kept.size(), PaneLineLimit + 1); // each entry ends its line
    EXPECT_EQ(kept.first(), QString::number(PaneLineLimit + 5));
    EXPECT_EQ(kept.at(PaneLineLimit - 1), QStringLiteral("6"));
    EXPECT_TRUE(kept.last().isEmpty());
}

TEST_F(Window, FramePaneInsertsAtTheCaretWhereverTheOperatorClicked)
{
    writeConf();
    startWithWindow();
    auto *pane = element<QPlainTextEdit>("RichTextBox1");
    const QColor black(Qt::black), teal(0x00, 0x80, 0x80), green(0x00, 0xFF, 0x00);
    emit station->framePaneAppended(QStringLiteral("first\r\n"), 0x000000);
    emit station->framePaneAppended(QStringLiteral("second\r\n"), 0x008080);
    ASSERT_EQ(pane->toPlainText(), QStringLiteral("first\nsecond\n"));
    auto colourAt = [&](int position) {
        QTextCursor c(pane->document());
        c.setPosition(position + 1);
        return c.charFormat().foreground().color();
    };
    EXPECT_EQ(colourAt(0), black);
    EXPECT_EQ(colourAt(6), teal);

    // The operator clicks between "fi" and "rst".
    QTextCursor at(pane->document());
    at.setPosition(2);
    const QPoint point = pane->cursorRect(at).center();
    QMouseEvent press(QEvent::MouseButtonPress, point, pane->viewport()->mapToGlobal(point),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, pane->viewport()->mapToGlobal(point),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &press);
    QApplication::sendEvent(pane->viewport(), &release);
    ASSERT_EQ(pane->textCursor().position(), 2);

    emit station->framePaneAppended(QStringLiteral("*"), 0x00FF00);
    emit station->framePaneAppended(QStringLiteral("*"), 0x000000);
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("fi**rst\nsecond\n"));
    EXPECT_EQ(colourAt(2), green);
    EXPECT_EQ(colourAt(3), black);

    // A selection is not replaced: the text goes in at its start.
    QTextCursor selection(pane->document());
    selection.setPosition(8);
    selection.setPosition(14, QTextCursor::KeepAnchor);
    pane->setTextCursor(selection);
    emit station->framePaneAppended(QStringLiteral("new "), 0x000000);
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("fi**rst\nnew second\n"));

    emit station->frameListAdded(QStringLiteral("line"));
    emit station->receptionDisplaysCleared();
    EXPECT_TRUE(pane->toPlainText().isEmpty());
    EXPECT_TRUE(element<QPlainTextEdit>("Text1")->toPlainText().isEmpty());
}

TEST_F(Window, AboutWindowShowsItsVersionOverTheMainWindow)
{
    writeConf();
    startWithWindow();
    menuItem("MnuInfo")->trigger();
    const QList<QWidget *> about = visibleAboutWindows();
    ASSERT_EQ(about.size(), 1);
    QWidget *info = about.first();
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(info->size(), QSize(437, 330));
    EXPECT_EQ(info->minimumSize(), info->maximumSize());
    EXPECT_FALSE(info->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(info->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(info->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Tellwick plus"));
    EXPECT_DOUBLE_EQ(info->findChild<QLabel *>(QStringLiteral("Label1"))->font().pointSizeF(), 13.5);
    EXPECT_EQ(info->findChild<QLabel *>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Version 1.4.2    (19 Sep 2022)"));
    EXPECT_LE((info->geometry().center() - window->geometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(window->isEnabled()) << "modeless";

    // Pictures of both windows for a look.
    const QString dirPath = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(window->grab().save(dirPath + QStringLiteral("/mainwindow.png")));
    EXPECT_TRUE(info->grab().save(dirPath + QStringLiteral("/aboutwindow.png")));
}

class QueuedWindow : public Window {
protected:
    // Three requests wait: the telemetry server takes them and never answers.
    void startWithQueue()
    {
        http.setReply(HttpTestReply::Silent());
        writeConf("SERVER = " + http.url(QStringLiteral("/submit")).toLatin1() + "\r\n");
        startWithWindow(NoFilter());
        ASSERT_TRUE(waitConnected());
        element<QCheckBox>("Check4")->click();
        for (int i = 0; i < 3; ++i)
            sendKiss(SampleFrame);
        ASSERT_TRUE(WaitFor([&] { return station->state().Packets == 3; }));
        ASSERT_TRUE(element<QLabel>("Label7")->text().endsWith(QStringLiteral("Buffer: 3")))
            << element<QLabel>("Label7")->text().toStdString();
    }

    QMessageBox *question() const { return window->findChild<QMessageBox *>(); }

    void answer(QMessageBox::StandardButton button)
    {
        QMessageBox *box = question();
        ASSERT_NE(box, nullptr);
        box->button(button)->click();
        RunEventsFor(20); // the asked box goes away
    }
};

TEST_F(QueuedWindow, AsksWithoutBlockingNoKeepsRunningYesEndsWithoutSavingThePosition)
{
    startWithQueue();
    const QString before = confIni();
    menuItem("MnuInfo")->trigger();
    window->move(200, 100);

    window->close();
    QMessageBox *box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Buffer is not empty! Do you really want to terminate the program? "));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tellwick"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(window->isVisible());
    RunEventsFor(1100); // the question does not stop the station's timers
    EXPECT_TRUE(element<QLabel>("Label2")->text().startsWith(QStringLiteral("127.0.0.1:")));

    answer(QMessageBox::No);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(question(), nullptr);

    menuItem("MenuFileExit")->trigger();
    answer(QMessageBox::Yes);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(confIni(), before) << "the position is not saved after Yes";
    EXPECT_EQ(visibleAboutWindows().size(), 1) << "the About window stays open";
    visibleAboutWindows().first()->close();
}

} // namespace
