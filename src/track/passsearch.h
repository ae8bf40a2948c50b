#pragma once

#include "track/elements.h"
#include "track/lookangles.h"
#include "track/utcseconds.h"

#include <vector>

// One pass above the horizon, to the whole second.
struct Pass {
    UtcSeconds Aos = 0;               // first second with the elevation above 0
    UtcSeconds Los = 0;               // last second with the elevation above 0
    UtcSeconds MaxElevationTime = 0;  // first second with the highest elevation
    double MaxElevation = 0;
    double AosAzimuth = 0;
    double LosAzimuth = 0;
    bool UpAtStart = false;           // already up in the second before `from`: the real AOS is earlier
    bool UpAtEnd = false;             // still up in the second after `to`: the real LOS is later

    // Cut by the range at one end or both.
    bool Partial() const { return UpAtStart || UpAtEnd; }
    // Up over the whole range: it neither rose nor set within it (a geostationary satellite in view).
    bool UpThroughout() const { return UpAtStart && UpAtEnd; }
};

// Passes between `from` and `to` (both included), with the elevations of TrackingCycle. Coarse
// steps find where something happens; only there is every second worked out.
std::vector<Pass> FindPasses(const OrbitalElements &elements, const StationSite &site, UtcSeconds from,
                             UtcSeconds to);
