/*
 * Answers questions about the running station through const references to the program state, the
 * KISS link, the upload pipeline and the selection, so nothing read through it can change them.
 * Most accessors return a field as it stands at the call. A few compute when asked: element
 * lookups, the catalogue order read from sat_app.ini, the counters and the backlog figures. The
 * equipment accessors depend on setEquipment; before it they return empty lists or nothing.
 */
#include "station/stationview.h"

#include "station/programstate.h"
#include "station/selection.h"
#include "equipment/stationequipment.h"
#include "common/files.h"
#include "common/text.h"
#include "kiss/catalogue.h"
#include "kiss/kisslink.h"
#include "track/elementselect.h"

StationView::StationView(const ProgramState &state, const KissLink &link, const UploadPipeline &uploads,
                         const Selection &selection, QObject *parent)
    : QObject(parent), state_(state), link_(link), uploads_(uploads), selection_(selection)
{
}

QString StationView::callSign() const
{
    return state_.config.MyCall;
}

StationSite StationView::site() const
{
    // The site comes from the settings in use, not conf.ini as read, and carries the orbit model
    // beside the position.
    const SettingsInUse &c = state_.config;
    return {c.QthLat, c.QthLong, c.QthHeight, c.OrbitModel};
}

QString StationView::stationDir() const
{
    return state_.config.StationDir;
}

const SettingsFromFile &StationView::confSettings() const
{
    return state_.confFile;
}

QString StationView::elementSetFile() const
{
    return state_.config.TleFilePath;
}

QStringList StationView::satellites() const
{
    return state_.satellites.names;
}

QString StationView::selectedName() const
{
    return state_.satellites.selected;
}

QString StationView::selectedNorad() const
{
    return state_.satellite.NoradId;
}

const OrbitalElements &StationView::selectedElements() const
{
    return state_.satellite.CurrentElements;
}

std::optional<OrbitalElements> StationView::elementsOf(const QString &name) const
{
    // A name not among the listed satellites is never looked up; a listed one is searched as an
    // eight-bit string, and nothing is returned when no element set is chosen for it.
    if (!state_.satellites.names.contains(name))
        return std::nullopt;
    const std::optional<ElementSelection> chosen = SelectElementSet(state_.elementTable, EightBitString(name));
    return chosen ? std::optional(chosen->CurrentElements) : std::nullopt;
}

QStringList StationView::catalogueSatellites() const
{
    // sat_app.ini is read at every call and its bytes passed on as ReadWholeFile returned them,
    // whatever the read's outcome.
    return CatalogueOrder(ReadWholeFile(state_.config.SatAppPath).bytes, state_.satellites.names);
}

bool StationView::isSelecting() const
{
    return selection_.isRunning();
}

const TrackState &StationView::track() const
{
    return state_.track;
}

bool StationView::trackComputed() const
{
    return state_.track.Computed;
}

std::optional<double> StationView::elementSetAgeDays() const
{
    return state_.elementAgeDays;
}

StationCounters StationView::counters() const
{
    // Each call takes a fresh snapshot from two sources: the program state for frame counts and
    // held frames, the upload pipeline for upload counters, queued and refused-kept requests.
    StationCounters c;
    c.received = state_.Packets;
    c.receivedBytes = state_.TotalBytes;
    c.logged = state_.FramesLogged;
    c.heldBack = state_.FramesHeldBack;
    c.runReceived = state_.RxPackets;
    c.uploads = uploads_.counters();
    c.queued = uploads_.queued();
    c.held = state_.framesHeld;
    c.refusedKept = uploads_.refusedKept();
    return c;
}

QList<EndpointStatus> StationView::uploadEndpoints() const
{
    return uploads_.endpoints();
}

std::optional<BacklogOnDisk> StationView::backlogOnDisk() const
{
    // The first figure is the queued requests minus those in the queue in memory: 12 queued with 5
    // in memory gives 7.
    if (!uploads_.queueKeptForNextStart())
        return std::nullopt;
    return BacklogOnDisk{uploads_.queued() - uploads_.queue().count(), uploads_.backlogBytes(), uploads_.backlogCapBytes()};
}

const OperatorSwitches &StationView::switches() const
{
    return state_.switches;
}

QString StationView::kissRemote() const
{
    return link_.remote();
}

KissState StationView::linkState() const
{
    return link_.state();
}

QString StationView::connectionLine() const
{
    return link_.connectionLine();
}

QString StationView::kissError() const
{
    return link_.errorText();
}

std::optional<int> StationView::kissNextTrySeconds() const
{
    return link_.secondsToNextTry();
}

// Flattens each device into its name, whether it answers and its line, in the order devices()
// gives.
QList<std::tuple<QString, bool, QString>> StationView::equipment() const
{
    QList<std::tuple<QString, bool, QString>> out;
    for (const StationEquipment::Device &device : devices())
        out.append({device.name, device.answering, device.line});
    return out;
}

QList<StationEquipment::Device> StationView::devices() const
{
    // Before setEquipment the pointer is null, so every equipment accessor gives an empty list or
    // nothing.
    return equipment_ ? equipment_->devices() : QList<StationEquipment::Device>();
}

std::optional<AzEl> StationView::antennaDirection() const
{
    return equipment_ ? equipment_->antennaDirection() : std::nullopt;
}

std::optional<RotatorFigures> StationView::rotatorFigures() const
{
    return equipment_ ? equipment_->rotatorFigures() : std::nullopt;
}

QList<RadioFigures> StationView::radioFigures() const
{
    return equipment_ ? equipment_->radioFigures() : QList<RadioFigures>{};
}
