// The panes as streams: the event log newest first and bounded, the frame pane at the caret.
#include "station/health.h"
#include "station/stationview.h"
#include "window/textpanes.h"
#include "window/windowfeed.h"
#include "windowfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTextBlock>

namespace {

TEST_F(Window, EventLogShowsTheNewestEntryOnTopAndKeepsItsBound)
{
    writeConf();
    startWithWindow();
    for (const char *entry : {"A", "B", "C"})
        emit station->eventLogAdded(QLatin1String(entry));
    window->showPending();
    EXPECT_EQ(lines("Text3").mid(0, 3), (QStringList{"C", "B", "A"}));

    for (int i = 1; i <= PaneLineLimit + 5; ++i)
        emit station->eventLogAdded(QString::number(i));
    window->showPending();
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
    window->showPending();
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
    window->showPending();
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("fi**rst\nsecond\n"));
    EXPECT_EQ(colourAt(2), green);
    EXPECT_EQ(colourAt(3), black);

    // A selection is not replaced: the text goes in at its start.
    QTextCursor selection(pane->document());
    selection.setPosition(8);
    selection.setPosition(14, QTextCursor::KeepAnchor);
    pane->setTextCursor(selection);
    emit station->framePaneAppended(QStringLiteral("new "), 0x000000);
    window->showPending();
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("fi**rst\nnew second\n"));

    emit station->frameListAdded(QStringLiteral("line"));
    window->showPending();
    emit station->receptionDisplaysCleared();
    EXPECT_TRUE(pane->toPlainText().isEmpty());
    EXPECT_TRUE(element<QPlainTextEdit>("Text1")->toPlainText().isEmpty());
}

// The reception summary after a frame: its five lines, each shortened in the middle when it would
// not fit, so that the start and the file name both show; the whole text is the tooltip.
TEST_F(Window, ReceptionSummaryShowsBothEndsOfLongLines)
{
    const QString logs = QStringLiteral("logs/a-folder-name-long-enough-to-need-shortening-in-the-summary");
    QDir(dir.path()).mkpath(logs);
    writeConf("FILE_PATH = " + logs.toLatin1() + "\r\n");
    startWithWindow(NoFilter());
    ASSERT_TRUE(waitConnected());
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 1; }));
    const QString logFile = station->display().Label3;
    ASSERT_TRUE(logFile.startsWith(dir.file(logs)));
    const QStringList whole = {
        QStringLiteral("soundmodem: "), // no catalogue line selected
        QStringLiteral("AX.25: fm: N0CALL-1 -> CQ    "),
        QStringLiteral("20 bytes has been added to ") + logFile,
        QStringLiteral("Filesize: %1 bytes").arg(QFileInfo(logFile).size()),
        QStringLiteral("Packets: 1 | Size: 20 byte | Total Bytes: 20"),
    };
    window->showPending();
    auto *label = element<QLabel>("Label16");
    EXPECT_EQ(label->toolTip(), whole.join(u'\n'));
    const QStringList shown = label->text().split(u'\n');
    ASSERT_EQ(shown.size(), 5);
    for (const QString &line : shown)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
    EXPECT_EQ(shown[1], whole[1]);
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("20 bytes has been added to"))) << shown[2].toStdString();
    EXPECT_TRUE(shown[2].contains(u'\u2026'));
    EXPECT_TRUE(shown[2].endsWith(QFileInfo(logFile).fileName().right(12))) << shown[2].toStdString();
}

// The first tab's health line: OK in the core's green while all works, the lost soundmodem in
// red with its reason, the whole text in the tooltip.
TEST_F(Window, HealthLineFollowsTheStation)
{
    writeConf();
    startWithWindow(StationOptions{.tcpClient = true});
    ASSERT_TRUE(waitConnected());
    auto *health = element<QLabel>("HealthLine");
    ASSERT_TRUE(WaitFor([&] { return health->text() == QStringLiteral("Health: OK"); })) << health->text().toStdString();
    EXPECT_EQ(TextColour(health), QColor(QRgb(HealthColour(HealthLevel::Ok))));

    const QString down = QStringLiteral("KISS down (127.0.0.1:%1: ").arg(kissPort());
    kissServer.close();
    for (QTcpSocket *peer : peers)
        peer->close();
    ASSERT_TRUE(WaitFor([&] { return health->toolTip().startsWith(down); }, 10000)) << health->toolTip().toStdString();
    EXPECT_TRUE(health->text().startsWith(QStringLiteral("Health: KISS down")));
    EXPECT_LE(health->fontMetrics().horizontalAdvance(health->text()), health->contentsRect().width());
    EXPECT_EQ(TextColour(health), QColor(QRgb(HealthColour(HealthLevel::Problem))));
}

// The frame list opens at the start of its lines, where the times are, however long the frames.
TEST_F(Window, FrameListOpensAtTheStartOfItsLines)
{
    writeConf();
    startWithWindow(NoFilter());
    ASSERT_TRUE(waitConnected());
    // More lines than the pane shows, so that it follows the newest at the bottom.
    QByteArray frames;
    for (int i = 0; i < 40; ++i)
        frames += FrameOf("86A240404040609C60868298986303F0" + QByteArray(400, 'A'));
    sendKiss(frames);
    ASSERT_TRUE(WaitFor([&] { return lines("Text1").size() == 40; }));
    element<QTabWidget>("SSTab1")->setCurrentIndex(2);
    auto *list = element<QPlainTextEdit>("Text1");
    list->setFocus();
    RunEventsFor(50);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0); // the long frame is wider than the pane
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
}

// However many frames arrive, the window takes them in batches at most every ~100 ms, and every
// frame still reaches the frame list.
TEST_F(Window, AFloodOfFramesIsShownInBatchesWithNothingSkipped)
{
    writeConf();
    startWithWindow(NoFilter());
    ASSERT_TRUE(waitConnected());
    auto *feed = window->findChild<WindowFeed *>();
    ASSERT_NE(feed, nullptr);
    int batches = 0;
    QObject::connect(feed, &WindowFeed::frameListAdded, [&batches] { ++batches; });
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray frames;
    for (int i = 0; i < 3000; ++i)
        frames += SampleFrame;
    sendKiss(frames);
    ASSERT_TRUE(WaitFor([&] { return lines("Text1").size() == 3000; }, 20000)) << lines("Text1").size();
    EXPECT_LE(batches, elapsed.elapsed() / WindowFeed::IntervalMs + 2) << elapsed.elapsed() << " ms";
    EXPECT_GT(batches, 0);
}

} // namespace
