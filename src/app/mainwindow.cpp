/*
 * Builds the station's main window: a fixed-size client area from BuildMainElements, with menus
 * and widgets wired to Station slots and Station signals wired back to redraws. Most of the window
 * is drawn from the Station's DisplayModel: each `changed` signal rewrites every widget in
 * showDisplay, while the chart, the text panes and the About window follow their own signals.
 * Closing first saves the position, then lets the Station decide whether to ask about queued
 * requests. The question is asked without blocking, and a confirmed close re-enters closeEvent and
 * ends in finalCleanUp.
 */
#include "app/mainwindow.h"

#include "app/aboutwindow.h"
#include "app/pictures.h"
#include "app/station.h"
#include "app/statisticschart.h"
#include "app/textpanes.h"
#include "app/windowstyle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Title of the close question box.
const QString ProgramTitle = QStringLiteral("Tellwick");
// Shown when Station::requestClose answers Ask.
const QString QueuedRequestsQuestion =
    QStringLiteral("Buffer is not empty! Do you really want to terminate the program? ");

} // namespace

// With CustomizeWindowHint only the hints listed appear, so there is no maximise button; the
// layout also fixes the size.
MainWindow::MainWindow(Station &station, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      station_(station)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(ProgramIcon());
    setFont(SansFont(8.25));
    SetFillColour(*this, QColor(0xF0, 0xF0, 0xF0));
    setAttribute(Qt::WA_WindowPropagation); // menus and the question box get the font too

    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("Form1Client"));
    // The client size is given in twips and converted by TwipsRect.
    client->setFixedSize(TwipsRect(0, 0, 11340, 6390).size());
    setCentralWidget(client);
    // The main window then takes exactly the client's fixed size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    e_ = BuildMainElements(client);

    buildMenus();
    connectCommands();
    connectStation();
    // The panes are filled with what the station logged before, then the display and chart are
    // drawn once without waiting for a signal.
    showPanesSoFar();
    showDisplay();
    showChart();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    // Each item gets an object name so it can be found by name.
    auto addItem = [](QMenu *menu, const char *name, const QString &text) {
        QAction *item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    // Exit goes through close(), so closeEvent's queued-request question applies to it as well.
    connect(addItem(file, "MenuFileExit", QStringLiteral("Exit")), &QAction::triggered, this,
            &QWidget::close);

    QMenu *options = menuBar()->addMenu(QStringLiteral("Options"));
    connect(addItem(options, "MnuDebug", QStringLiteral("write debug file")), &QAction::triggered,
            &station_, &Station::writeDebugReport);
    connect(addItem(options, "Command3", QStringLiteral("make sat_app.ini file")),
            &QAction::triggered, &station_, &Station::makeCatalogue);
    connect(addItem(options, "Command1", QStringLiteral("check sat_app.ini file")),
            &QAction::triggered, &station_, &Station::checkCatalogue);

    // "Info" has no menu of its own: the title is the command.
    QAction *info = menuBar()->addAction(QStringLiteral("Info"));
    info->setObjectName(QStringLiteral("MnuInfo"));
    connect(info, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::connectCommands()
{
    // `textActivated` and `clicked` come from the operator only, never from showing the model.
    connect(e_.Combo1, &QComboBox::textActivated, &station_, &Station::selectSatellite);
    // clicked carries the box's new checked state straight into the matching Station setter.
    const std::pair<QCheckBox *, void (Station::*)(bool)> boxes[] = {
        {e_.Check1, &Station::setHoldBackBelowHorizon}, {e_.Check2, &Station::setStartSoundmodem},
        {e_.Check3, &Station::setSuppressFrameDump},    {e_.Check4, &Station::setUploadAllowed},
        {e_.Check5, &Station::setKeepConnected}};
    for (const auto &[widget, slot] : boxes)
        connect(widget, &QCheckBox::clicked, &station_, slot);
    connect(e_.Command2, &QPushButton::clicked, &station_, &Station::clearCounters);
}

void MainWindow::connectStation()
{
    connect(&station_, &Station::changed, this, &MainWindow::showDisplay);
    // Event-log entries go through PrependEntry, while frame-list lines are appended.
    connect(&station_, &Station::eventLogAdded, this,
            [this](const QString &entry) { PrependEntry(*e_.Text3, entry); });
    connect(&station_, &Station::frameListAdded, e_.Text1, &QPlainTextEdit::appendPlainText);
    connect(&station_, &Station::framePaneAppended, this, [this](const QString &text, Rgb colour) {
        InsertAtCaret(*e_.RichTextBox1, text, QColor(QRgb(colour)));
    });
    connect(&station_, &Station::receptionDisplaysCleared, this, [this] {
        e_.RichTextBox1->clear();
        e_.Text1->clear();
    });
    // The chart follows its own updates, not every display change: CLR resets it and leaves the
    // data as it was, and the next update shows the new values.
    connect(&station_, &Station::startUpFinished, this, &MainWindow::showChart);
    connect(&station_, &Station::chartUpdated, this, &MainWindow::showChart);
    connect(&station_, &Station::chartReset, e_.MSChart1, &StatisticsChart::reset);
    connect(&station_, &Station::closeOtherWindows, this, &MainWindow::closeAbout);
}

// Entries the station wrote before this window existed.
void MainWindow::showPanesSoFar()
{
    e_.Text3->setPlainText(WithLineFeeds(station_.eventLogText()));
    QString frameList = WithLineFeeds(station_.frameListText());
    // Trailing line feed dropped because appendPlainText starts a new line for each later entry;
    // "a\nb\n" becomes "a\nb", so the next frame follows b without an empty line.
    if (frameList.endsWith(QLatin1Char('\n')))
        frameList.chop(1);
    e_.Text1->setPlainText(frameList);
}

void MainWindow::showDisplay()
{
    // Runs on every Station::changed and rewrites all widgets from the model.
    const DisplayModel &d = station_.display();
    setWindowTitle(d.Form1Caption);
    e_.Check1->setChecked(d.Check1);
    e_.Check2->setChecked(d.Check2);
    e_.Check3->setChecked(d.Check3);
    e_.Check4->setChecked(d.Check4);
    e_.Check4->setText(d.Check4Caption);
    e_.Check5->setChecked(d.Check5);
    SetFillColour(*e_.Shape2, QColor(QRgb(d.Shape2)));
    e_.Label2->setText(d.Label2);
    showSatellites(d.Combo1Items, d.Combo1Text);
    e_.Frame3->setTitle(d.Frame3Caption);
    e_.Label12->setText(d.Label12);
    showLabel10(d);
    e_.Label9->setText(d.Label9);
    e_.Label16->setText(WithLineFeeds(d.Label16));
    e_.Label7->setText(d.Label7);
    e_.Label3->setText(d.Label3);
    placeWindow(d.WindowLeft, d.WindowTop);
}

void MainWindow::showSatellites(const QStringList &names, const QString &shown)
{
    QStringList listed;
    for (int i = 0; i < e_.Combo1->count(); ++i)
        listed.append(e_.Combo1->itemText(i));
    // The list is rebuilt only when it differs, since clear() would drop the current selection on
    // every display change.
    if (listed != names) {
        e_.Combo1->clear();
        e_.Combo1->addItems(names);
    }
    if (e_.Combo1->currentText() != shown)
        e_.Combo1->setCurrentIndex(e_.Combo1->findText(shown));
}

void MainWindow::showLabel10(const DisplayModel &display)
{
    e_.Label10->setText(display.Label10);
    // The font is replaced only when the weight changes, to avoid a relayout on each display
    // update.
    if (e_.Label10->font().bold() != display.Label10Bold) {
        QFont font = e_.Label10->font();
        font.setBold(display.Label10Bold);
        e_.Label10->setFont(font);
    }
    SetTextColour(*e_.Label10, QColor(QRgb(display.Label10Colour)));
}

void MainWindow::showChart()
{
    e_.MSChart1->showData(station_.display().Chart);
}

// The place from conf.ini (in twips) counts until the window is first shown.
void MainWindow::placeWindow(std::optional<int> leftTwips, std::optional<int> topTwips)
{
    // Once the window is visible the conf.ini position no longer moves it; a missing coordinate
    // keeps the current one.
    if (isVisible() || (!leftTwips && !topTwips))
        return;
    // Integer division drops any remainder of a pixel.
    move(leftTwips ? *leftTwips / TwipsPerPixel : x(), topTwips ? *topTwips / TwipsPerPixel : y());
}

void MainWindow::showAbout()
{
    // Created on first use and kept, so later opens reuse the same window.
    if (!about_)
        about_ = std::make_unique<AboutWindow>();
    // Only a hidden About window is recentred; one already open keeps its place.
    if (!about_->isVisible()) {
        // move() places the frame; the About window's frame is taken to be like this window's.
        const QRect over = geometry();
        // geometry() is the client area and pos() the frame, so their difference is the frame's
        // size; pos (100,100) with geometry at (108,131) gives an offset of (8,31).
        const QPoint frameOffset = over.topLeft() - pos();
        about_->move(over.x() + (over.width() - about_->width()) / 2 - frameOffset.x(),
                     over.y() + (over.height() - about_->height()) / 2 - frameOffset.y());
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void MainWindow::closeAbout()
{
    if (about_)
        about_->close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // While the question is open, further close attempts only raise it.
    if (question_) { // already asking
        event->ignore();
        question_->raise();
        return;
    }
    if (!closeConfirmed_) {
        // The position is saved in twips before asking, even if the close is then called off.
        station_.setWindowPosition(x() * TwipsPerPixel, y() * TwipsPerPixel);
        if (station_.requestClose() == CloseDecision::Ask) {
            event->ignore();
            askAboutQueuedRequests();
            return;
        }
    }
    event->accept();
    // Clean-up ends with Station::cleanedUp, which quits the application.
    station_.finalCleanUp();
}

// The question waits for its answer without blocking: timers, frames and uploads go on meanwhile.
void MainWindow::askAboutQueuedRequests()
{
    // Parented to this window and deleted when it closes.
    auto *box = new QMessageBox(QMessageBox::NoIcon, ProgramTitle, QueuedRequestsQuestion,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("CloseQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box] {
        // Cleared first so a later close can ask again; any answer but Yes leaves the window open.
        question_.clear();
        if (box->standardButton(box->clickedButton()) != QMessageBox::Yes)
            return;
        // The flag skips the requestClose check when close() re-enters closeEvent.
        closeConfirmed_ = true;
        close();
    });
    question_ = box;
    box->open();
}
