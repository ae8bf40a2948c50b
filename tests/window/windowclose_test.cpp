// The About window, the window's place and closing: straight away, or after the question.
#include "station/stationview.h"
#include "passes/unattended.h"
#include "window/passeswindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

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

}

TEST_F(Window, PlaceFromConfIniAndThePositionWrittenBackAtExit)
{
    writeConf("LEFT = 1500\r\nTOP = 930\r\n");
    startWithWindow();
    // The client area's corner, whatever frame the platform adds around it (offscreen adds one too).
    EXPECT_EQ(window->geometry().topLeft(), QPoint(100, 62));
    menuItem("MnuInfo")->trigger();
    menuItem("MnuInfo")->trigger();
    ASSERT_EQ(visibleAboutWindows().size(), 1);

    window->setGeometry(QRect(QPoint(200, 100), window->size()));
    menuItem("MenuFileExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(visibleAboutWindows().isEmpty()) << "a full close takes the About window along";
    EXPECT_TRUE(confIni().contains(QStringLiteral("LEFT = 3000\r\nTOP = 1500\r\n"))) << confIni().toStdString();
    EXPECT_EQ(station->link().state(), KissState::Closed);
}

// The passes window lives as long as the main window: closing the main window takes it along, so
// nothing keeps the program running (the program itself is seen to end under a window manager).
TEST_F(Window, ClosingTheMainWindowClosesThePassesWindow)
{
    writeConf();
    startWithWindow();
    Unattended unattended(station->forPasses(), clock);
    window->addUnattendedItems(unattended);
    unattended.start(false);
    menuItem("MnuPasses")->trigger();
    auto *passes = window->findChild<PassesWindow *>();
    ASSERT_NE(passes, nullptr);
    EXPECT_TRUE(passes->isVisible());
    menuItem("MenuFileExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(passes->isVisible());
    window.reset();
}

class QueuedWindow : public Window {
protected:
    // Three requests wait: the telemetry server takes them and never answers.
    void startWithQueue()
    {
        http.setReply(HttpTestReply::Silent());
        dir.write(QStringLiteral("tle.txt"), FuncubeElementSet);
        writeConf("TLEFILE = tle.txt\r\nSERVER = " + http.url(QStringLiteral("/submit")).toLatin1() + "\r\n");
        startWithWindow(NoFilter());
        ASSERT_TRUE(waitConnected());
        element<QCheckBox>("Check4")->click();
        for (int i = 0; i < 3; ++i)
            sendKiss(SampleFrame);
        ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3; }));
        window->showPending();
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
    // The question does not stop the station: the next tick shows the connection closed by the
    // close sequence.
    const QString closed = QStringLiteral("127.0.0.1:%1 -> Closed").arg(kissPort());
    EXPECT_TRUE(WaitFor([&] { return lines("Text3").first() == closed; }, 2500));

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
