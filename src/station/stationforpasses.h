#pragma once

#include "passes/passesstation.h"

class Station;
class StationView;

// The station handed to the unattended station: each question goes to the station's read-only
// view, each request to the station's public slots.
class StationForPasses : public PassesStation {
    Q_OBJECT

public:
    StationForPasses(Station &station, const StationView &view);

    const UnattendedSettings &settings() const override;
    StationSite site() const override;
    QString elementSetFile() const override;
    QStringList satellites() const override;
    QStringList catalogueSatellites() const override;
    std::optional<OrbitalElements> elementsOf(const QString &name) const override;
    QString selectedName() const override;
    const OrbitalElements &selectedElements() const override;
    bool isSelecting() const override;
    std::optional<double> elementSetAgeDays() const override;
    std::optional<AzEl> antennaDirection() const override;

    void logEvent(const QString &line) override;
    bool reloadElementSets() override;
    void followSatellite(const QString &name) override;

private:
    Station &station_;
    const StationView &view_;
};
