// Choosing a satellite: its element set, the counters and displays, and with automatic start the
// catalogue's soundmodem and KISS port. The pauses around the restart are single-shot timers.
#include "app/station.h"

#include "app/boundedlines.h"
#include "upload/catalogue.h"
#include "track/elementselect.h"
#include "kiss/kissclient.h"
#include "app/programstate.h"
#include "upload/reportendpoints.h"
#include "kiss/soundmodem.h"
#include "app/stationconfig.h"
#include "common/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Gives the old soundmodem time to let go of its port and the new one time to open it.
constexpr int SelectionPauseMs = 300;

// A program named with a path is looked for from the station directory, a bare name also on PATH.
bool ProgramExists(const QString &program, const QString &stationDir)
{
    if (program.isEmpty())
        return false;
    if (QFileInfo(QDir(stationDir).filePath(program)).isFile())
        return true;
    const bool bareName = !program.contains(u'/') && !program.contains(u'\\');
    return bareName && !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

struct Station::SelectionRun {
    QStringList fields; // the catalogue line found
};

// A selection asked for while another one is still pausing runs after it; only the latest waits.
void Station::selectSatellite(const QString &name)
{
    display_.Combo1Text = name;
    if (selectionRunning_) {
        pendingSelection_ = name;
        return;
    }
    runSelection(name);
}

void Station::runSelection(const QString &name)
{
    ProgramState &s = *state_;
    selectionRunning_ = true;
    if (const auto chosen = SelectElementSet(s.elementTable, EightBitBytes(name).toStdString())) {
        s.satellite.SatName = EightBitText(QByteArray::fromStdString(chosen->SatName));
        s.satellite.NoradId = EightBitText(QByteArray::fromStdString(chosen->NoradId));
        s.satellite.CurrentElements = chosen->CurrentElements;
    }
    // Frames arriving before the next tick are judged by where this satellite stands, not the last one.
    runTrackingCycle();
    display_.Check4Caption = QStringLiteral("allow data transfer to NORAD ID ") + s.satellite.NoradId;
    display_.Check4 = false;
    clearCounters();
    frameList_->clear();
    display_.Label16.clear();
    emit receptionDisplaysCleared();
    if (ReportUrlMissing(s.satellite.NoradId, s.config.ReportUrls))
        addTimestampedEventLog(ReportUrlMissingLogText(s.satellite.NoradId));

    if (!display_.Check2) {
        finishSelection();
        return;
    }
    searchCatalogue(std::make_shared<SelectionRun>());
}

void Station::searchCatalogue(const std::shared_ptr<SelectionRun> &run)
{
    ProgramState &s = *state_;
    QFile catalogue(s.config.SatAppPath);
    const std::optional<QStringList> line = catalogue.open(QIODevice::ReadOnly)
        ? FindCatalogueLine(catalogue.readAll(), s.satellite.SatName)
        : std::nullopt;
    s.satellite.SatAppFields = line.value_or(QStringList());
    if (!line) {
        display_.Label5 = QStringLiteral("no soundmodem found");
        kiss_->close();
        s.config.TcpServer.clear();
        s.config.TcpPort = 0;
        finishSelection();
        return;
    }
    run->fields = *line;
    if (run->fields.size() >= 4)
        display_.Label8 = s.satellite.SatName + QStringLiteral(" > ") + run->fields[3];
    kiss_->close();
    emit changed();
    QTimer::singleShot(SelectionPauseMs, this, [this, run] { restartSoundmodem(run); });
}

void Station::restartSoundmodem(const std::shared_ptr<SelectionRun> &run)
{
    soundmodem_->end();
    QTimer::singleShot(SelectionPauseMs, this, [this, run] { startNewSoundmodem(run); });
}

void Station::startNewSoundmodem(const std::shared_ptr<SelectionRun> &run)
{
    ProgramState &s = *state_;
    const QStringList &fields = run->fields;
    if (fields.size() >= 4)
        soundmodem_->start(fields[3], programDir_);
    if (fields.size() >= 3) {
        s.config.TcpServer = fields[1];
        s.config.TcpPort = LeadingNumber(fields[2].trimmed());
    }
    if (fields.size() >= 4)
        display_.Label5 = fields[3];
    emit changed();
    QTimer::singleShot(SelectionPauseMs, this, [this, run] { reconnectAfterSelection(run); });
}

// The client goes to the catalogue's host and port, the ones the connection line shows.
void Station::reconnectAfterSelection(const std::shared_ptr<SelectionRun> &)
{
    setKissRemote();
    kiss_->connectToRemote();
    finishSelection();
}

void Station::finishSelection()
{
    refreshFileStatus();
    if (options_.allowUpload)
        display_.Check4 = true;
    selectionRunning_ = false;
    emit changed();
    if (pendingSelection_) {
        const QString next = *pendingSelection_;
        pendingSelection_.reset();
        runSelection(next);
        return;
    }
    if (startUpWaiting_) {
        startUpWaiting_ = false;
        continueStartUp();
    }
}

// The template replaces the live catalogue, so the old one is kept beside it first: an operator's
// soundmodem lines are never lost to one click.
void Station::makeCatalogue()
{
    const QString path = state_->config.SatAppPath;
    const QString backup = path + QStringLiteral(".bak");
    const bool keepOld = QFileInfo::exists(path);
    if (keepOld && ((QFileInfo::exists(backup) && !QFile::remove(backup)) || !QFile::rename(path, backup))) {
        addTimestampedEventLog(QStringLiteral("sat_app.ini not written: the old file could not be kept as ") + backup);
        emit changed();
        return;
    }
    QFile file(path);
    const QByteArray content = MakeCatalogue(display_.Combo1Items);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        addTimestampedEventLog(QStringLiteral("sat_app.ini not written: ") + file.errorString());
    else
        addTimestampedEventLog(QStringLiteral("sat_app.ini written with %1 satellites: %2%3")
                                   .arg(display_.Combo1Items.size())
                                   .arg(path, keepOld ? QStringLiteral("; the old file is kept as ") + backup : QString()));
    emit changed();
}

void Station::checkCatalogue()
{
    QFile file(state_->config.SatAppPath);
    std::optional<QByteArray> content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    const auto programExists = [this](const QString &program) {
        return ProgramExists(program, programDir_);
    };
    for (const CatalogueCheckLine &line : CheckCatalogue(content, display_.Combo1Items, programExists)) {
        if (line.kind == CatalogueCheckLine::Progress) {
            display_.Label6 = line.text;
            continue;
        }
        display_.List2.append(line.text);
        addTimestampedEventLog(line.text);
    }
    emit changed();
}
