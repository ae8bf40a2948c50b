#pragma once

#include "track/lookangles.h"
#include "track/passtable.h"
#include "track/skydirection.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the passes window needs from the station, and nothing more.
class PassesInput {
public:
    virtual ~PassesInput() = default;
    // The satellites whose passes are listed, by their listed names.
    virtual std::vector<NamedElements> passSatellites() const = 0;
    virtual StationSite site() const = 0;
    virtual QDateTime nowUtc() const = 0;
    // The selected satellite's listed name.
    virtual QString selectedName() const = 0;
    // Where the antenna looks, when a rotator reports it.
    virtual std::optional<AzEl> antennaDirection() const { return std::nullopt; }
    // The elevation a pass must climb above to be followed (degrees).
    virtual double minElevation() const = 0;
};
