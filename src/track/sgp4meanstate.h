#pragma once

// The mean elements as SGP4's deep-space part moves them, and the rates it starts from: shared by
// the Sun's and the Moon's terms and by the resonance.

// Mean elements as they change with time: what the secular terms act on.
struct Sgp4MeanState {
    double Eccentricity = 0;
    double Inclination = 0;
    double Node = 0;
    double ArgPerigee = 0;
    double MeanAnomaly = 0;
    double MeanMotion = 0;  // radians per minute
};

// The rates the Sun and the Moon add to the mean elements, per minute.
struct ThirdBodyRates {
    double eccentricity = 0;
    double inclination = 0;
    double meanAnomaly = 0;
    double argPerigee = 0;
    double node = 0;
};

// The parts of the near-Earth model the deep-space one needs.
struct Sgp4NearRates {
    double MeanMotion = 0;  // the mean motion without the element set's Kozai form, radians per minute
    double MeanAnomalyRate = 0;
    double ArgPerigeeRate = 0;
    double NodeRate = 0;
    double SiderealAtEpoch = 0;  // Greenwich sidereal angle at the epoch, radians
};

