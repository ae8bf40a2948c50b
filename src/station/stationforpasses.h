#pragma once

#include "passes/passesstation.h"

#include <functional>

class StationView;

// The station handed to the unattended station: each question goes to the station's read-only
// view, each request to the station's public slots, handed in by the station.
class StationForPasses : public PassesStation {
    Q_OBJECT

public:
    struct Requests {
        std::function<void(const QString &)> logEvent;
        std::function<bool()> reloadElementSets;
        std::function<void(const QString &)> followSatellite;
    };

    StationForPasses(const StationView &view, Requests requests, QObject *parent);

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
    const StationView &view_;
    Requests requests_;
};
