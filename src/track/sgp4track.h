#pragma once

#include "track/elements.h"
#include "track/lookangles.h"
#include "track/sgp4.h"
#include "track/temelook.h"

#include <optional>

// The satellite by SGP4 as the station sees it: the model prepared once for an element set, then
// asked for any moment. Moments are days since 1949-12-31 00:00 UTC, the model's own day count.
class Sgp4Track {
public:
    struct Sight {
        Sgp4State State;   // TEME
        double Gmst = 0;   // radians
        TemeLook Look;
    };

    explicit Sgp4Track(const OrbitalElements &elements);

    // Nothing when the model cannot give the moment (a decayed orbit, an eccentricity out of range).
    std::optional<Sight> At(double modelDay, const StationSite &site) const;

    static double ModelDayOfUtc(double utcSeconds);

private:
    Sgp4Orbit orbit_;
};
