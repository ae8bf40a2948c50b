// Choosing a satellite: its element set, the counters and displays, and with automatic start the
// catalogue's soundmodem and KISS port.
#include "station/station.h"

#include "station/applogging.h"
#include "station/boundedlines.h"
#include "station/programstate.h"
#include "common/files.h"
#include "common/text.h"
#include "kiss/kisslink.h"
#include "track/elementselect.h"
#include "kiss/catalogue.h"
#include "upload/reportendpoints.h"
#include "upload/uploadpipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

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
    qCDebug(lcApp) << "selecting" << name;
    selectionRunning_ = true;
    if (const auto chosen = SelectElementSet(s.elementTable, EightBitString(name))) {
        s.satellite.SatName = EightBitText(chosen->SatName);
        s.satellite.NoradId = EightBitText(chosen->NoradId);
        s.satellite.CurrentElements = chosen->CurrentElements;
    }
    uploads_->setSelectedNorad(s.satellite.NoradId);
    // Frames arriving before the next tick are judged by where this satellite stands, not the last one.
    runTrackingCycle();
    display_.Check4Caption = QStringLiteral("allow data transfer to NORAD ID ") + s.satellite.NoradId;
    s.switches.uploadAllowed = false;
    mirrorSwitches();
    clearCounters();
    frameList_->clear();
    display_.Label16.clear();
    emit receptionDisplaysCleared();
    if (ReportUrlMissing(s.satellite.NoradId, uploads_->reportUrls()))
        addTimestampedEventLog(ReportUrlMissingLogText(s.satellite.NoradId));

    if (!s.switches.startSoundmodem) {
        finishSelection();
        return;
    }
    const FileRead catalogue = ReadWholeFile(s.config.SatAppPath);
    if (!catalogue.ok() && !catalogue.missing)
        addTimestampedEventLog(QStringLiteral("catalogue not read: ") + catalogue.error);
    const std::optional<QStringList> line =
        catalogue.ok() ? FindCatalogueLine(catalogue.bytes, s.satellite.SatName) : std::nullopt;
    s.satellite.SatAppFields = line.value_or(QStringList());
    if (!line) {
        display_.unshown.Label5 = QStringLiteral("no soundmodem found");
        link_->forgetRemote();
        finishSelection();
        return;
    }
    const QStringList &fields = *line;
    SoundmodemPlan plan;
    plan.workingDir = programDir_;
    if (fields.size() >= 4) {
        display_.unshown.Label8 = s.satellite.SatName + QStringLiteral(" > ") + fields[3];
        display_.unshown.Label5 = fields[3];
        plan.command = fields[3];
    }
    if (fields.size() >= 3) {
        plan.host = fields[1];
        plan.port = RoundHalfEven(LeadingNumber(fields[2].trimmed()));
    }
    emit changed();
    // The client goes to the catalogue's host and port, the ones the connection line shows.
    link_->switchSoundmodem(plan, [this] { finishSelection(); });
}

void Station::finishSelection()
{
    refreshFileStatus();
    if (options_.allowUpload) {
        state_->switches.uploadAllowed = true;
        mirrorSwitches();
    }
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
bool Station::catalogueExists() const
{
    return QFileInfo::exists(state_->config.SatAppPath);
}

void Station::makeCatalogue()
{
    const QString path = state_->config.SatAppPath;
    const QString backup = path + QStringLiteral(".bak");
    const bool keepOld = QFileInfo::exists(path);
    if (keepOld && ((QFileInfo::exists(backup) && !QFile::remove(backup)) || !QFile::copy(path, backup))) {
        addTimestampedEventLog(QStringLiteral("sat_app.ini not written: the old file could not be kept as ") + backup);
        emit changed();
        return;
    }
    const QString error = WriteWholeFile(path, MakeCatalogue(display_.Combo1Items));
    if (!error.isEmpty())
        addTimestampedEventLog(QStringLiteral("sat_app.ini not written: ") + error);
    else
        addTimestampedEventLog(QStringLiteral("sat_app.ini written with %1 satellites: %2%3")
                                   .arg(display_.Combo1Items.size())
                                   .arg(path, keepOld ? QStringLiteral("; the old file is kept as ") + backup : QString()));
    emit changed();
}

void Station::checkCatalogue()
{
    const FileRead file = ReadWholeFile(state_->config.SatAppPath);
    const std::optional<QByteArray> content = file.ok() ? std::optional(file.bytes) : std::nullopt;
    if (!file.ok() && !file.missing)
        addTimestampedEventLog(QStringLiteral("catalogue not read: ") + file.error);
    const auto programExists = [this](const QString &program) {
        return ProgramExists(program, programDir_);
    };
    for (const CatalogueCheckLine &line : CheckCatalogue(content, display_.Combo1Items, programExists)) {
        if (line.kind == CatalogueCheckLine::Progress) {
            display_.unshown.Label6 = line.text;
            continue;
        }
        display_.unshown.List2.append(line.text);
        addTimestampedEventLog(line.text);
    }
    emit changed();
}
