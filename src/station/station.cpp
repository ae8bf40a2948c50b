/*
 * Builds the station core and holds the display work shared by start-up, tracking and closing. The
 * constructor creates the program state and the collaborators, hands Selection and
 * StationForPasses callbacks into the station, and wires the collaborators' signals. Collaborators
 * report through signals or callbacks. The station writes the result into display_ and emits
 * changed(), and the window then reads display() again. Switch setters, CLR, the event log, the
 * frame list, the status line, the chart and the reception summary all write display_ through the
 * helpers here.
 */
#include "station/station.h"

#include "station/boundedlines.h"
#include "station/frameintake.h"
#include "station/framesheld.h"
#include "station/programstate.h"
#include "station/selection.h"
#include "equipment/stationequipment.h"
#include "station/stationforpasses.h"
#include "station/stationview.h"
#include "kiss/kisslink.h"
#include "timeutil/timestamps.h"
#include "upload/uploadpipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Members are initialised in declaration order, and that order is also the order in which each
// collaborator needs the ones before it: the intake takes uploads_, the selection takes link_, the
// view takes selection_ and the equipment takes view_. Reordering the fields in station.h would
// pass a collaborator a pointer that is not yet built. The lambdas capture this, so the selection
// and the pass follower act through station methods.
Station::Station(const Clock &clock, StationOptions options, QObject *parent)
    : QObject(parent),
      clock_(clock),
      options_(std::move(options)),
      state_(std::make_unique<ProgramState>()),
      eventLog_(std::make_unique<BoundedLines>()),
      frameList_(std::make_unique<BoundedLines>()),
      link_(new KissLink(this)),
      uploads_(new UploadPipeline(clock, this)),
      intake_(new FrameIntake(*state_, clock, *uploads_, this)),
      selection_(new Selection(*state_, *link_, *uploads_,
                               {[this] { mirrorSatellites(); },
                                [this] { showSelectedSatellite(); },
                                [this] { mirrorSwitches(); },
                                [this] { clearReception(); },
                                [this](const QString &text) { addTimestampedEventLog(text); },
                                [this] { emit changed(); }},
                               this)),
      view_(new StationView(*state_, *link_, *uploads_, *selection_, this)),
      equipment_(new StationEquipment(*view_, clock, this)),
      forPasses_(new StationForPasses(*view_,
                                      {[this](const QString &line) { logEvent(line); },
                                       [this] { return reloadElementSets(); },
                                       [this](const QString &name) { followSatellite(name); }},
                                      this))
{
    // Passing the option on here makes "allow data transfer" ticked again after every selection,
    // not only at start-up.
    if (options_.allowUpload)
        selection_->allowUploadAfterEverySelection();
    // A given station directory is made absolute; without one, the executable's directory is used.
    // confPath() builds on this.
    programDir_ = options_.stationDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : QDir(options_.stationDir).absolutePath();
    OperatorSwitches &switches = state_->switches;
    // The command-line options seed the switches before the first mirrorSwitches(), so the check
    // boxes start in agreement with the state.
    switches.holdBackBelowHorizon = !options_.noFilter;
    switches.suppressFrameDump = options_.suppressOutput;
    switches.keepConnected = options_.tcpClient;
    mirrorSwitches();

    // The interval and connection are only set here; onSecondTick runs the 1 s tracking work
    // whenever the timer is running.
    trackTimer_.setInterval(1000);
    connect(&trackTimer_, &QTimer::timeout, this, &Station::onSecondTick);
    // Each received KISS frame goes through the intake first, which feeds the panes through its
    // own signals; showFrame then refreshes the labels with the intake's outcome.
    connect(link_, &KissLink::frameReceived, this, [this](const QByteArray &rxData) { showFrame(intake_->take(rxData)); });
    connect(intake_, &FrameIntake::framePaneAppended, this, &Station::framePaneAppended);
    connect(intake_, &FrameIntake::frameListAdded, this, &Station::addFrameListLine);
    connect(intake_, &FrameIntake::eventLogEntry, this, &Station::addEventLog);
    connect(selection_, &Selection::ran, this, &Station::selectionRan);
    connect(selection_, &Selection::finished, this, &Station::changed);
    connect(selection_, &Selection::finished, view_, &StationView::selectionFinished);
    connect(this, &Station::secondTick, view_, &StationView::secondTick);
    connect(link_, &KissLink::notice, this, [this](const QString &text) {
        addTimestampedEventLog(text);
        emit changed();
    });
    connect(link_, &KissLink::connectionLineLogged, this, &Station::addEventLog);
    connect(uploads_, &UploadPipeline::notice, this, [this](const QString &text) {
        addTimestampedEventLog(text);
        emit changed();
    });
    connect(uploads_, &UploadPipeline::waitTextChanged, this, [this](const QString &text) {
        display_.Label9 = text;
        emit changed();
    });
    // A finished request changes the counters, so both the status line and the chart are redrawn
    // from them.
    connect(uploads_, &UploadPipeline::requestFinished, this, [this] {
        refreshStatusLine();
        updateChart();
        emit changed();
    });
    connect(equipment_, &StationEquipment::notice, this, [this](const QString &text) {
        addTimestampedEventLog(text);
        emit changed();
    });
    connect(equipment_, &StationEquipment::changed, this, &Station::showAntennaAndRadio);
    // The equipment reaches the selection and the tick only through the view's signals, so it
    // follows the satellite a finished selection chose and checks its elements every second.
    connect(view_, &StationView::selectionFinished, equipment_, &StationEquipment::follow);
    connect(view_, &StationView::secondTick, equipment_, &StationEquipment::checkElements);
    view_->setEquipment(*equipment_);
    // An unattended close polls the upload queue every 100 ms through drainTick.
    drainTimer_.setInterval(100);
    connect(&drainTimer_, &QTimer::timeout, this, &Station::drainTick);
}

// The collaborators go first, while the station they report to is still whole.
Station::~Station()
{
    // This is the reverse of construction order, so each collaborator is deleted before the ones
    // it was given references to (equipment, then selection, intake, uploads, link).
    delete equipment_;
    delete selection_;
    delete intake_;
    delete uploads_;
    delete link_;
}

PassesStation &Station::forPasses()
{
    return *forPasses_;
}

bool Station::isSelecting() const
{
    return selection_->isRunning();
}

// The labels that follow each frame; the panes had their entries from the intake.
void Station::showFrame(const FrameOutcome &outcome)
{
    // The labels are refreshed in this order before changed(); frameTaken on the view is emitted
    // last, so anything that follows the view sees up-to-date displays.
    display_.Label3 = state_->KissLogPath;
    refreshFileStatus();
    refreshStatusLine();
    updateChart();
    emit changed();
    emit view_->frameTaken(outcome.frame);
}

void Station::showAntennaAndRadio()
{
    display_.RotatorLine = equipment_->rotatorLine();
    display_.RadioLine = equipment_->radioLine();
    display_.UplinkLine = equipment_->uplinkLine();
    emit changed();
}

void Station::stopAntenna()
{
    equipment_->stopAntenna();
}

void Station::parkAntenna()
{
    equipment_->parkAntenna();
}

void Station::antennaFollowsAgain()
{
    equipment_->antennaFollowsAgain();
}

QString Station::eventLogText() const
{
    return eventLog_->newestFirst();
}

QString Station::frameListText() const
{
    return frameList_->oldestFirst();
}

QString Station::confPath() const
{
    return QDir(programDir_).filePath(QStringLiteral("conf.ini"));
}

void Station::setHoldBackBelowHorizon(bool on)
{
    setSwitch(&OperatorSwitches::holdBackBelowHorizon, on);
}

void Station::setStartSoundmodem(bool on)
{
    setSwitch(&OperatorSwitches::startSoundmodem, on);
}

void Station::setSuppressFrameDump(bool on)
{
    setSwitch(&OperatorSwitches::suppressFrameDump, on);
}

void Station::setUploadAllowed(bool on)
{
    setSwitch(&OperatorSwitches::uploadAllowed, on);
}

// Every plain switch setter passes a pointer to its member, so the state, the check boxes and
// changed() always move together.
void Station::setSwitch(bool OperatorSwitches::*which, bool on)
{
    state_->switches.*which = on;
    mirrorSwitches();
    emit changed();
}

// This switch cannot go through setSwitch: the link must be told, and the connection label re-read
// from the link.
void Station::setKeepConnected(bool on)
{
    state_->switches.keepConnected = on;
    link_->setKeepConnected(on);
    display_.Label2 = link_->connectionLine();
    mirrorSwitches();
    emit changed();
}

// The check boxes show the switches.
void Station::mirrorSwitches()
{
    // No changed() is emitted here; the callers that need one (setSwitch, setKeepConnected) emit
    // it themselves.
    const OperatorSwitches &s = state_->switches;
    display_.Check1 = s.holdBackBelowHorizon;
    display_.Check2 = s.startSoundmodem;
    display_.Check3 = s.suppressFrameDump;
    display_.Check4 = s.uploadAllowed;
    display_.Check5 = s.keepConnected;
}

void Station::selectSatellite(const QString &name)
{
    selection_->request(name, SelectionOrigin::Operator);
}

void Station::followSatellite(const QString &name)
{
    // Only the origin differs from selectSatellite; the selection decides from it what happens to
    // "allow data transfer".
    selection_->request(name, SelectionOrigin::PassFollowing);
}

void Station::showSelectedSatellite()
{
    // The tracking cycle runs at once for the new satellite instead of waiting for the next 1 s
    // tick.
    runTrackingCycle();
    display_.Check4Caption = QStringLiteral("allow data transfer to NORAD ID ") + state_->satellite.NoradId;
}

// A new satellite starts with empty reception displays and counters.
void Station::clearReception()
{
    // clearCounters() already emits changed(), so only the frame list, Label16 and the pane signal
    // are added here; the event log is kept.
    clearCounters();
    frameList_->clear();
    display_.Label16.clear();
    emit receptionDisplaysCleared();
}

void Station::selectionRan()
{
    refreshFileStatus();
    emit changed();
}

// CLR: the run counters start again; the queue, the totals and the panes stay.
void Station::clearCounters()
{
    // With RxPackets at 0, updateChart leaves the last-arrival slot unchanged.
    state_->RxPackets = 0;
    uploads_->resetCounters();
    emit chartReset();
    refreshStatusLine();
    emit changed();
}

void Station::setWindowPosition(int leftTwips, int topTwips)
{
    // The values are only stored; both stay empty until the window reports a position.
    windowLeft_ = leftTwips;
    windowTop_ = topTwips;
}

void Station::addEventLog(const QString &entry)
{
    // The bounded list keeps the pane text, and the signal carries the entry alone.
    eventLog_->add(entry);
    emit eventLogAdded(entry);
}

void Station::logEvent(const QString &text)
{
    addTimestampedEventLog(text);
    emit changed();
}

void Station::addTimestampedEventLog(const QString &text)
{
    // The timestamp comes from the injected clock, not the system time. The result reads, for
    // example, "<timestamp>: text".
    addEventLog(TimestampText(clock_) + QStringLiteral(": ") + text);
}

void Station::addFrameListLine(const QString &line)
{
    frameList_->add(line);
    emit frameListAdded(line);
}

void Station::refreshStatusLine()
{
    const UploadCounters &c = uploads_->counters();
    // For example, 3 frames, 2 posts, 2 successes and an empty queue give "RX packets: 3 | HTTP
    // POST: 2 | HTTP POST OK: 2 | Buffer: 0".
    display_.Label7 = QStringLiteral("RX packets: %1 | HTTP POST: %2 | HTTP POST OK: %3 | Buffer: %4")
                          .arg(state_->RxPackets)
                          .arg(c.HttpPosts)
                          .arg(c.HttpPostOk)
                          .arg(uploads_->queued());
    // The dropped and refused counts are appended only when positive, so a clean run keeps the
    // short line.
    if (c.dropped > 0)
        display_.Label7 += QStringLiteral(" | dropped: %1").arg(c.dropped);
    if (const qint64 refused = uploads_->refusedKept(); refused > 0)
        display_.Label7 += QStringLiteral(" | refused: %1").arg(refused);
    const QString held = FramesHeldText(state_->framesHeld);
    // The tooltip has one line per endpoint, then the failure and retry counts, then the held
    // frames when FramesHeldText has something to say.
    display_.Label7ToolTip = uploads_->endpointStatus().join(u'\n')
        + QStringLiteral("\nHTTP POST FAIL: %1 | retries: %2").arg(c.HttpPostFail).arg(c.retries);
    if (!held.isEmpty())
        display_.Label7ToolTip += QStringLiteral("\nframes ") + held;
}

void Station::updateChart()
{
    const UploadCounters &c = uploads_->counters();
    // Row 1 of the chart holds the current values: slot 1 is the last arrival time, and slots 2 to
    // 6 are the counters and the queue length.
    auto &values = state_->Chart[1];
    // Right after CLR there is no arrival to name; the label stays as it was.
    if (state_->RxPackets > 0)
        values[1] = state_->LastRxTime;
    values[2] = state_->RxPackets;
    values[3] = c.HttpPosts;
    values[4] = c.HttpPostOk;
    values[5] = c.HttpPostFail;
    values[6] = uploads_->queued();
    // The whole chart is copied into the display model before chartUpdated tells the window to
    // draw it.
    display_.Chart = state_->Chart;
    emit chartUpdated();
}

// The reception summary; it keeps its old text when a piece is missing (a catalogue line without
// a soundmodem command, or no log file yet). No catalogue line at all (none matched, and the
// fields were emptied so as not to name an unrelated soundmodem) gives an empty soundmodem line.
void Station::refreshFileStatus()
{
    const ProgramState &s = *state_;
    const QStringList &fields = s.satellite.SatAppFields;
    const QFileInfo logFile(s.KissLogPath);
    // Three cases come out of this check. Four or more catalogue fields give a soundmodem line
    // from field 3. Two fields leave Label16 as it was. No fields at all make fields.value(3) an
    // empty string, so the soundmodem line ends after "soundmodem: ". A missing or unnamed log
    // file also keeps the old text.
    if ((!fields.isEmpty() && fields.size() < 4) || s.KissLogPath.isEmpty() || !logFile.isFile())
        return;
    const QString size = QString::number(s.LastRxSize);
    // The five lines are joined with CR LF, as the multi-line label expects.
    display_.Label16 = QStringList{
        QStringLiteral("soundmodem: ") + fields.value(3),
        QStringLiteral("AX.25: fm: ") + s.SourceCall + QStringLiteral(" -> ") + s.DestCall,
        size + QStringLiteral(" bytes has been added to ") + s.KissLogPath,
        QStringLiteral("Filesize: ") + QString::number(logFile.size()) + QStringLiteral(" bytes"),
        QStringLiteral("Packets: ") + QString::number(s.Packets) + QStringLiteral(" | Size: ") + size
            + QStringLiteral(" byte | Total Bytes: ") + QString::number(s.TotalBytes),
    }.join(QStringLiteral("\r\n"));
}
