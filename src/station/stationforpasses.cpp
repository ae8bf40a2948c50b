/*
 * Adapts the station's read-only view and a set of request callbacks to the PassesStation
 * interface. Every question is forwarded to StationView, and each of the three requests calls its
 * std::function from Requests. The adapter keeps no figures of its own, only the view reference
 * and the callbacks.
 */
#include "station/stationforpasses.h"

#include "station/stationview.h"

// The view is held by reference and must outlive this object; the callbacks are moved in.
StationForPasses::StationForPasses(const StationView &view, Requests requests, QObject *parent)
    : PassesStation(parent), view_(view), requests_(std::move(requests))
{
    // Relays the view's tracking second as the interface's own signal, so listeners need only this
    // object.
    connect(&view_, &StationView::secondTick, this, &PassesStation::secondTick);
}

const UnattendedSettings &StationForPasses::settings() const { return view_.confSettings().unattended; }
StationSite StationForPasses::site() const { return view_.site(); }
QString StationForPasses::elementSetFile() const { return view_.elementSetFile(); }
QStringList StationForPasses::satellites() const { return view_.satellites(); }
QStringList StationForPasses::catalogueSatellites() const { return view_.catalogueSatellites(); }

std::optional<OrbitalElements> StationForPasses::elementsOf(const QString &name) const
{
    return view_.elementsOf(name);
}

QString StationForPasses::selectedName() const { return view_.selectedName(); }
const OrbitalElements &StationForPasses::selectedElements() const { return view_.selectedElements(); }
bool StationForPasses::isSelecting() const { return view_.isSelecting(); }
std::optional<double> StationForPasses::elementSetAgeDays() const { return view_.elementSetAgeDays(); }
std::optional<AzEl> StationForPasses::antennaDirection() const { return view_.antennaDirection(); }

void StationForPasses::logEvent(const QString &line) { requests_.logEvent(line); }
bool StationForPasses::reloadElementSets() { return requests_.reloadElementSets(); }
void StationForPasses::followSatellite(const QString &name) { requests_.followSatellite(name); }
