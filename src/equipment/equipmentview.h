#pragma once

#include "track/elements.h"
#include "track/lookangles.h"

#include <QString>

// What the antenna and the radio need to know of the station, and nothing more: the site, where
// their files lie, and which satellite to follow with its elements.
class EquipmentView {
public:
    virtual ~EquipmentView() = default;
    virtual StationSite site() const = 0;
    virtual QString stationDir() const = 0;
    virtual QString selectedName() const = 0;
    virtual const OrbitalElements &selectedElements() const = 0;
    // While a selection runs, the selected name is not yet the one to follow.
    virtual bool isSelecting() const = 0;
};
