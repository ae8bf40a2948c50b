#include "window/mainwindow.h"

#include "window/aboutwindow.h"
#include "window/passeswindow.h"
#include "passes/unattended.h"
#include "window/pictures.h"
#include "station/health.h"
#include "station/programstate.h"
#include "station/station.h"
#include "station/stationview.h"
#include "window/statisticschart.h"
#include "window/textpanes.h"
#include "window/windowfeed.h"
#include "window/windowstyle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <functional>

namespace {

const QString ProgramTitle = QStringLiteral("Tellwick");
// Where the passes window keeps its size and place, in the station directory.
constexpr const char *PassesPlaceFile = "passes-window.ini";
const QString QueuedRequestsQuestion =
    QStringLiteral("Buffer is not empty! Do you really want to terminate the program? ");
const QString ReplaceCatalogueQuestion =
    QStringLiteral("sat_app.ini exists \u2014 replace it? The old file is kept as sat_app.ini.bak");

// A Yes/No question that waits for its answer without blocking: timers, frames and uploads go on
// meanwhile. `answered` learns whether the answer was Yes.
QMessageBox *Ask(QWidget *parent, const QString &name, const QString &text, std::function<void(bool)> answered)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, ProgramTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, parent, [box, answered = std::move(answered)] {
        answered(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    box->open();
    return box;
}

} // namespace

MainWindow::MainWindow(Station &station, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      station_(station),
      feed_(new WindowFeed(station, PaneLineLimit, this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(ProgramIcon());
    setFont(SansFont(8.25));
    SetFillColour(*this, WindowColour);
    setAttribute(Qt::WA_WindowPropagation); // menus and the question box get the font too

    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("Form1Client"));
    client->setFixedSize(TwipsRect(0, 0, ClientWidthTwips, ClientHeightTwips).size());
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    e_ = BuildMainElements(client);

    buildMenus();
    connectCommands();
    connectStation();
    showPanesSoFar();
    showDisplay();
    showChart();
    showHealth();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    auto addItem = [](QMenu *menu, const char *name, const QString &text) {
        QAction *item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    // "&" marks the letter that opens a menu with Alt, or chooses an item in an open menu.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(addItem(file, "MenuFileExit", QStringLiteral("E&xit")), &QAction::triggered, this,
            &QWidget::close);

    QMenu *options = options_ = menuBar()->addMenu(QStringLiteral("&Options"));
    connect(addItem(options, "MnuDebug", QStringLiteral("write &debug file")), &QAction::triggered,
            &station_, &Station::writeDebugReport);
    connect(addItem(options, "Command3", QStringLiteral("&make sat_app.ini file")),
            &QAction::triggered, this, &MainWindow::makeCatalogue);
    connect(addItem(options, "Command1", QStringLiteral("&check sat_app.ini file")),
            &QAction::triggered, &station_, &Station::checkCatalogue);

    // The rotator by hand: stopped or parked it stays until it is given back.
    QMenu *antenna = options->addMenu(QStringLiteral("&Antenna"));
    antenna->setObjectName(QStringLiteral("MnuAntenna"));
    connect(addItem(antenna, "MnuAntennaStop", QStringLiteral("&stop")), &QAction::triggered, &station_,
            &Station::stopAntenna);
    connect(addItem(antenna, "MnuAntennaPark", QStringLiteral("&park")), &QAction::triggered, &station_,
            &Station::parkAntenna);
    connect(addItem(antenna, "MnuAntennaFollow", QStringLiteral("&follow again")), &QAction::triggered,
            &station_, &Station::antennaFollowsAgain);
    connect(options, &QMenu::aboutToShow, antenna,
            [this, antenna] { antenna->setEnabled(!station_.display().RotatorLine.isEmpty()); });

    // "Info" has no menu of its own: the title is the command.
    QAction *info = menuBar()->addAction(QStringLiteral("&Info"));
    info->setObjectName(QStringLiteral("MnuInfo"));
    connect(info, &QAction::triggered, this, &MainWindow::showAbout);

    // F10 opens the first menu, from where the arrow keys reach the others.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(menuBar()->actions().first()); });
}

void MainWindow::addUnattendedItems(Unattended &unattended)
{
    unattended_ = &unattended;
    QAction *update = options_->addAction(QStringLiteral("&update element sets now"));
    update->setObjectName(QStringLiteral("MnuUpdateElements"));
    connect(update, &QAction::triggered, &unattended, &Unattended::refreshNow);
    QAction *follow = options_->addAction(QStringLiteral("&follow passes"));
    follow->setObjectName(QStringLiteral("MnuFollowPasses"));
    follow->setCheckable(true);
    connect(options_, &QMenu::aboutToShow, follow, [follow, &unattended] { follow->setChecked(unattended.followsPasses()); });
    connect(follow, &QAction::triggered, &unattended, &Unattended::setFollowPasses);
    QAction *passes = options_->addAction(QStringLiteral("&passes"));
    passes->setObjectName(QStringLiteral("MnuPasses"));
    connect(passes, &QAction::triggered, this, &MainWindow::showPasses);
}

// Non-modal, a window of its own that lives as long as this one: closing this window closes it too.
void MainWindow::showPasses()
{
    if (!unattended_)
        return;
    if (!passes_) {
        passes_ = new PassesWindow(*unattended_, QFileInfo(station_.confPath()).dir().filePath(QLatin1String(PassesPlaceFile)),
                                   this);
        connect(passes_, &PassesWindow::satelliteChosen, &station_, &Station::selectSatellite);
        connect(unattended_, &Unattended::elementSetsChanged, passes_, &PassesWindow::elementSetsChanged);
    }
    passes_->show();
    passes_->raise();
    passes_->activateWindow(); // Enter and Escape work there at once
}

void MainWindow::connectCommands()
{
    // `textActivated` and `clicked` come from the operator only, never from showing the model.
    connect(e_.Combo1, &QComboBox::textActivated, &station_, &Station::selectSatellite);
    const std::pair<QCheckBox *, void (Station::*)(bool)> boxes[] = {
        {e_.Check1, &Station::setHoldBackBelowHorizon}, {e_.Check2, &Station::setStartSoundmodem},
        {e_.Check3, &Station::setSuppressFrameDump},    {e_.Check4, &Station::setUploadAllowed},
        {e_.Check5, &Station::setKeepConnected}};
    for (const auto &[widget, slot] : boxes)
        connect(widget, &QCheckBox::clicked, &station_, slot);
    connect(e_.Command2, &QPushButton::clicked, &station_, &Station::clearCounters);
}

// The station's changes come through the feed, at most every ~100 ms.
void MainWindow::connectStation()
{
    connect(feed_, &WindowFeed::displayChanged, this, &MainWindow::showDisplay);
    connect(feed_, &WindowFeed::eventLogAdded, this,
            [this](const QStringList &entries) { PrependEntries(*e_.Text3, entries); });
    connect(feed_, &WindowFeed::frameListAdded, this,
            [this](const QStringList &lines) { AppendLinesAtStart(*e_.Text1, lines); });
    connect(&station_.view(), &StationView::secondTick, this, &MainWindow::showHealth);
    connect(feed_, &WindowFeed::framePaneAppended, this,
            [this](const QList<ColouredText> &pieces) { InsertAtCaret(*e_.RichTextBox1, pieces); });
    connect(feed_, &WindowFeed::receptionDisplaysCleared, this, [this] {
        e_.RichTextBox1->clear();
        e_.Text1->clear();
    });
    // The chart follows its own updates, not every display change: CLR resets it and leaves the
    // data as it was, and the next update shows the new values.
    connect(feed_, &WindowFeed::chartChanged, this, &MainWindow::showChart);
    connect(feed_, &WindowFeed::chartReset, e_.MSChart1, &StatisticsChart::reset);
    connect(&station_, &Station::closeOtherWindows, this, &MainWindow::closeAbout);
}

void MainWindow::showPending()
{
    feed_->flush();
}

// Entries the station wrote before this window existed.
void MainWindow::showPanesSoFar()
{
    e_.Text3->setPlainText(WithLineFeeds(station_.eventLogText()));
    QString frameList = WithLineFeeds(station_.frameListText());
    if (frameList.endsWith(QLatin1Char('\n')))
        frameList.chop(1);
    e_.Text1->setPlainText(frameList);
}

void MainWindow::showDisplay()
{
    const DisplayModel &d = station_.display();
    showCaption(d.Form1Caption);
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
    showLabel16(WithLineFeeds(d.Label16));
    e_.Label7->setText(d.Label7);
    e_.Label7->setToolTip(d.Label7ToolTip);
    e_.Label3->setText(d.Label3);
    showDeviceLines(d);
    placeWindow(d.WindowLeft, d.WindowTop);
}

// The antenna's and the radio's lines, one below the other under Label3, each only when switched
// on; the window grows by a line for each (the whole text is also the line's tooltip).
void MainWindow::showDeviceLines(const DisplayModel &d)
{
    int shown = 0;
    for (auto [label, text] : {std::pair{e_.RotatorLine, &d.RotatorLine}, std::pair{e_.RadioLine, &d.RadioLine},
                               std::pair{e_.UplinkLine, &d.UplinkLine}}) {
        label->setText(*text);
        label->setToolTip(*text);
        label->setVisible(!text->isEmpty());
        if (!text->isEmpty())
            label->move(label->x(), TwipsRect(0, DeviceLinesTopTwips + shown++ * DeviceLineStepTwips, 0, 0).y());
    }
    centralWidget()->setFixedSize(
        TwipsRect(0, 0, ClientWidthTwips, ClientHeightTwips + shown * DeviceLineStepTwips).size());
}

// Qt puts the application name in place of an empty title; a blank shows as the empty caption.
void MainWindow::showCaption(const QString &caption)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
}

void MainWindow::showSatellites(const QStringList &names, const QString &shown)
{
    QStringList listed;
    for (int i = 0; i < e_.Combo1->count(); ++i)
        listed.append(e_.Combo1->itemText(i));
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
    if (e_.Label10->font().bold() != display.Label10Bold) {
        QFont font = e_.Label10->font();
        font.setBold(display.Label10Bold);
        e_.Label10->setFont(font);
    }
    SetTextColour(*e_.Label10, QColor(QRgb(display.Label10Colour)));
}

// Long lines would be cut at the label's right edge; the whole text stays in the tooltip.
void MainWindow::showHealth()
{
    const StationHealth health = HealthOf(station_.view());
    const QString text = QStringLiteral("Health: ") + health.text();
    e_.HealthLine->setText(e_.HealthLine->fontMetrics().elidedText(text, Qt::ElideRight, e_.HealthLine->contentsRect().width()));
    QStringList lines;
    for (const HealthProblem &p : health.problems)
        lines.append(p.text);
    e_.HealthLine->setToolTip(lines.join(u'\n'));
    SetTextColour(*e_.HealthLine, QColor(QRgb(HealthColour(health.level()))));
}

void MainWindow::showLabel16(const QString &text)
{
    e_.Label16->setText(ElidedLines(text, e_.Label16->fontMetrics(), e_.Label16->contentsRect().width()));
    e_.Label16->setToolTip(text);
}

void MainWindow::showChart()
{
    e_.MSChart1->showData(station_.display().Chart);
}

// The place from conf.ini (in twips) counts until the window is first shown. It is the corner of
// the client area, the rectangle the close saves: the window manager's frame is not known before
// the window is shown, so placing the frame and saving it would move the window by the frame's
// size at every start.
void MainWindow::placeWindow(std::optional<int> leftTwips, std::optional<int> topTwips)
{
    if (isVisible() || (!leftTwips && !topTwips))
        return;
    layout()->activate(); // the fixed size, so that only the corner changes
    const QRect client = geometry();
    setGeometry(leftTwips ? *leftTwips / TwipsPerPixel : client.x(), topTwips ? *topTwips / TwipsPerPixel : client.y(),
                client.width(), client.height());
}

void MainWindow::showAbout()
{
    if (!about_)
        about_ = std::make_unique<AboutWindow>();
    if (!about_->isVisible()) {
        // move() places the frame; the About window's frame is taken to be like this window's.
        const QRect over = geometry();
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
    if (question_) { // already asking
        event->ignore();
        question_->raise();
        return;
    }
    if (!closeConfirmed_) {
        station_.setWindowPosition(geometry().x() * TwipsPerPixel, geometry().y() * TwipsPerPixel);
        if (station_.requestClose() == CloseDecision::Ask) {
            event->ignore();
            askAboutQueuedRequests();
            return;
        }
    }
    event->accept();
    if (passes_)
        passes_->close();
    station_.finalCleanUp();
}

void MainWindow::askAboutQueuedRequests()
{
    question_ = Ask(this, QStringLiteral("CloseQuestion"), QueuedRequestsQuestion, [this](bool yes) {
        question_.clear();
        if (!yes)
            return;
        closeConfirmed_ = true;
        close();
    });
}

// The made template replaces the station's catalogue; an existing one is replaced only after a Yes.
void MainWindow::makeCatalogue()
{
    if (!station_.catalogueExists()) {
        station_.makeCatalogue();
        return;
    }
    Ask(this, QStringLiteral("ReplaceCatalogueQuestion"), ReplaceCatalogueQuestion, [this](bool yes) {
        if (yes)
            station_.makeCatalogue();
    });
}
