#pragma once

#include "passes/unattendedsettings.h"
#include "track/elements.h"
#include "track/lookangles.h"
#include "track/skydirection.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The station as the unattended station sees it: a read-only look at it, its tracking second, and
// the few things it may ask of it as an operator would (follow a satellite, read new element sets,
// say a line in the event log).
class PassesStation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const UnattendedSettings &settings() const = 0;
    virtual StationSite site() const = 0;
    virtual QString elementSetFile() const = 0; // TLEFILE, resolved; empty when none is set
    // The satellites of the element sets in their order, and those sat_app.ini names.
    virtual QStringList satellites() const = 0;
    virtual QStringList catalogueSatellites() const = 0;
    virtual std::optional<OrbitalElements> elementsOf(const QString &name) const = 0;
    virtual QString selectedName() const = 0;
    virtual const OrbitalElements &selectedElements() const = 0;
    virtual bool isSelecting() const = 0;
    virtual std::optional<double> elementSetAgeDays() const = 0;
    virtual std::optional<AzEl> antennaDirection() const = 0;

    virtual void logEvent(const QString &line) = 0;
    // False when the selected satellite is no longer listed (it keeps its old elements).
    virtual bool reloadElementSets() = 0;
    virtual void followSatellite(const QString &name) = 0;

signals:
    void secondTick(); // the tracking second has run: track and element-set age are new
};
