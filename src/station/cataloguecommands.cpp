// Choosing a satellite: its element set, the counters and displays, and with automatic start the
// catalogue's soundmodem and KISS port; "make" and "check" of the catalogue (and of radio.ini).
#include "station/station.h"

#include "station/stationlogging.h"
#include "station/boundedlines.h"
#include "station/programstate.h"
#include "equipment/radiofile.h"
#include "station/selection.h"
#include "equipment/stationequipment.h"
#include "common/files.h"
#include "common/text.h"
#include "kiss/catalogue.h"
#include "kiss/kisslink.h"
#include "track/elementselect.h"
#include "upload/reportendpoints.h"
#include "upload/uploadpipeline.h"

#include <QDir>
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

void Station::selectSatellite(const QString &name)
{
    select(name, SelectionOrigin::Operator);
}

void Station::followSatellite(const QString &name)
{
    select(name, SelectionOrigin::PassFollowing);
}

// The name asked for is the selected one at once, also while an earlier selection still pauses.
void Station::select(const QString &name, SelectionOrigin origin)
{
    state_->satellites.selected = name;
    mirrorSatellites();
    selection_->request(name, origin);
}

std::optional<SoundmodemPlan> Station::selectionSteps(const QString &name, SelectionOrigin origin)
{
    ProgramState &s = *state_;
    qCDebug(lcStation) << "selecting" << name;
    if (const auto chosen = SelectElementSet(s.elementTable, EightBitString(name))) {
        s.satellite.SatName = EightBitText(chosen->SatName);
        s.satellite.NoradId = EightBitText(chosen->NoradId);
        s.satellite.CurrentElements = chosen->CurrentElements;
    }
    uploads_->setSelectedNorad(s.satellite.NoradId);
    // Frames arriving before the next tick are judged by where this satellite stands, not the last one.
    runTrackingCycle();
    display_.Check4Caption = QStringLiteral("allow data transfer to NORAD ID ") + s.satellite.NoradId;
    // A selection clears "allow data transfer" unless the station ticks it after every selection or
    // pass following keeps it as it stands; set before the soundmodem switch, so that frames from the
    // new soundmodem are never judged by a switch about to change.
    s.switches.uploadAllowed = uploadAfterEverySelection_
                               || (origin == SelectionOrigin::PassFollowing && s.switches.uploadAllowed);
    mirrorSwitches();
    clearCounters();
    frameList_->clear();
    display_.Label16.clear();
    emit receptionDisplaysCleared();
    if (ReportUrlMissing(s.satellite.NoradId, uploads_->reportUrls()))
        addTimestampedEventLog(ReportUrlMissingLogText(s.satellite.NoradId));
    if (!s.switches.startSoundmodem)
        return std::nullopt;
    return soundmodemSteps();
}

// The catalogue's line for the satellite: a soundmodem switch when there is one, else the remote
// goes (the soundmodem of before keeps running).
std::optional<SoundmodemPlan> Station::soundmodemSteps()
{
    ProgramState &s = *state_;
    const FileRead catalogue = ReadWholeFile(s.config.SatAppPath);
    if (!catalogue.ok() && !catalogue.missing)
        addTimestampedEventLog(QStringLiteral("catalogue not read: ") + catalogue.error);
    const std::optional<QStringList> line =
        catalogue.ok() ? FindCatalogueLine(catalogue.bytes, s.satellite.SatName) : std::nullopt;
    s.satellite.SatAppFields = line.value_or(QStringList());
    if (!line) {
        useConfiguredRemote();
        return std::nullopt;
    }
    const SoundmodemPlan plan = SoundmodemPlanOf(*line, programDir_);
    emit changed();
    // The client goes to the catalogue's host and port, the ones the connection line shows.
    return plan;
}

// A satellite the catalogue does not name is heard on the KISS port of conf.ini; said once per satellite.
void Station::useConfiguredRemote()
{
    const SettingsFromFile &conf = state_->confFile;
    link_->fallBackTo(conf.TcpServer.value_or(QString()), conf.TcpPort);
    const QString name = state_->satellite.SatName;
    if (toldWithoutCatalogue_.contains(name))
        return;
    toldWithoutCatalogue_.insert(name);
    addTimestampedEventLog(QStringLiteral("%1 has no line in sat_app.ini: no soundmodem is started, frames are taken "
                                          "from TCP_SERVER:TCP_PORT of conf.ini (%2:%3)")
                               .arg(name.isEmpty() ? QStringLiteral("no satellite") : name, link_->host(), link_->portText()));
}

void Station::selectionRan()
{
    refreshFileStatus();
    emit changed();
}

// A station with a server that forwards nothing says so, once the selection has settled the switch;
// not while no satellite lets a frame be logged at all (the intake says that).
void Station::tellIfNotForwarded()
{
    const bool nothingLogged = state_->switches.holdBackBelowHorizon && !state_->track.Computed;
    if (!uploads_->serverUrl().isEmpty() && !state_->switches.uploadAllowed && !nothingLogged)
        addTimestampedEventLog(QStringLiteral("frames are logged, not forwarded: allow data transfer is off"));
}

bool Station::catalogueExists() const
{
    return QFileInfo::exists(state_->config.SatAppPath);
}

void Station::makeCatalogue()
{
    const QString path = state_->config.SatAppPath;
    const QStringList names = listOrder();
    const CatalogueWrite write = WriteCatalogue(path, names);
    if (!write.error.isEmpty())
        addTimestampedEventLog(QStringLiteral("sat_app.ini not written: ") + write.error);
    else
        addTimestampedEventLog(QStringLiteral("sat_app.ini written with %1 satellites: %2%3")
                                   .arg(names.size())
                                   .arg(path, write.keptAs.isEmpty() ? QString()
                                                                     : QStringLiteral("; the old file is kept as ") + write.keptAs));
    emit changed();
}

// Each check makes a report of its own: the list holds the latest one only.
void Station::checkCatalogue()
{
    const FileRead file = ReadWholeFile(state_->config.SatAppPath);
    const std::optional<QByteArray> content = file.ok() ? std::optional(file.bytes) : std::nullopt;
    if (!file.ok() && !file.missing)
        addTimestampedEventLog(QStringLiteral("catalogue not read: ") + file.error);
    const auto programExists = [this](const QString &program) {
        return ProgramExists(program, programDir_);
    };
    for (const QString &line : CheckCatalogue(content, state_->satellites.names, programExists))
        addTimestampedEventLog(line);
    // The radio's frequencies, when the station has them.
    const FileRead radioFile = ReadWholeFile(equipment_->radioFilePath());
    for (const QString &line : radioFile.ok() ? CheckRadioFile(radioFile.bytes, state_->satellites.names) : QStringList())
        addTimestampedEventLog(line);
    emit changed();
}
