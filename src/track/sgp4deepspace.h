#pragma once

#include "track/sgp4elements.h"
#include "track/sgp4meanstate.h"
#include "track/sgp4resonance.h"

// The deep-space part of SGP4 (SDP4) for periods of 225 minutes and more: the Sun's and the
// Moon's long-period and secular terms, and the resonance with the Earth's gravity field of
// orbits near 24 and 12 hours.

// The periodic terms of one body (Sun or Moon): coefficients of the functions of its mean anomaly.
struct ThirdBodyPeriodics {
    double e2 = 0, e3 = 0;          // eccentricity
    double i2 = 0, i3 = 0;          // inclination
    double l2 = 0, l3 = 0, l4 = 0;  // mean longitude
    double gh2 = 0, gh3 = 0, gh4 = 0; // perigee plus node
    double h2 = 0, h3 = 0;          // node
    double meanAnomalyAtEpoch = 0;  // radians
    double meanMotion = 0;          // radians per minute
    double eccentricity = 0;        // of the body's own orbit
};

class Sgp4DeepSpace {
public:
    Sgp4DeepSpace(const Sgp4Elements &elements, const Sgp4NearRates &near);

    // Adds the secular terms and the resonance to `mean`, `minutes` after the epoch.
    void ApplySecular(double minutes, Sgp4MeanState &mean) const;

    // Adds the long-period terms to the perturbed elements (eccentricity, inclination, node,
    // argument of perigee, mean anomaly), `minutes` after the epoch.
    void ApplyPeriodics(double minutes, Sgp4MeanState &elements) const;

private:
    ThirdBodyPeriodics sun_;
    ThirdBodyPeriodics moon_;
    ThirdBodyRates rates_;
    Sgp4Resonance resonance_;
};
