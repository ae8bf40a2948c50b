#include "station/stationforpasses.h"

#include "station/station.h"
#include "station/stationview.h"

StationForPasses::StationForPasses(Station &station, const StationView &view)
    : PassesStation(&station), station_(station), view_(view)
{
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

void StationForPasses::logEvent(const QString &line) { station_.logEvent(line); }
bool StationForPasses::reloadElementSets() { return station_.reloadElementSets(); }
void StationForPasses::followSatellite(const QString &name) { station_.followSatellite(name); }
