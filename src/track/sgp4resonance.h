#pragma once

// The resonance of orbits near 24 hours (geostationary) and near 12 hours with high eccentricity
// (Molniya) with the Earth's gravity field, in SDP4: the mean motion and mean longitude are
// integrated from the epoch in steps of half a day.

struct Sgp4Elements;
struct Sgp4MeanState;
struct Sgp4NearRates;
struct ThirdBodyRates;

class Sgp4Resonance {
public:
    enum class Kind { None, Synchronous, HalfDay };

    Sgp4Resonance() = default;
    Sgp4Resonance(const Sgp4Elements &elements, const Sgp4NearRates &near, const ThirdBodyRates &rates);

    Kind Which() const { return kind_; }

    // Replaces the mean motion and mean anomaly of `mean` (whose node and argument of perigee
    // already carry their secular terms) with the resonant ones, `minutes` after the epoch.
    void Apply(double minutes, Sgp4MeanState &mean) const;

private:
    struct Rates {
        double meanMotionDot = 0;     // of the mean motion
        double meanMotionDotDot = 0;  // its second derivative
        double longitudeDot = 0;      // of the resonant longitude
    };

    struct Integrated {
        double longitude = 0;
        double meanMotion = 0;
        double time = 0;  // minutes after the epoch
    };

    void InitSynchronous(const Sgp4Elements &elements, double meanMotion);
    void InitHalfDay(const Sgp4Elements &elements, double meanMotion);
    Rates RatesAt(const Integrated &state) const;
    double SiderealAt(double minutes) const;

    Kind kind_ = Kind::None;
    double meanMotion_ = 0;       // without the Kozai form, radians per minute
    double argPerigee_ = 0;       // at the epoch
    double argPerigeeRate_ = 0;   // of the near-Earth model alone
    double siderealAtEpoch_ = 0;
    double longitudeAtEpoch_ = 0;
    double longitudeRate_ = 0;    // what the longitude's rate adds to the mean motion
    // Synchronous: the terms of the 1st, 2nd and 3rd harmonics.
    double del1_ = 0, del2_ = 0, del3_ = 0;
    // Half day: the terms of the tesseral harmonics (degree, order, and their two indices).
    double d2201_ = 0, d2211_ = 0, d3210_ = 0, d3222_ = 0, d4410_ = 0, d4422_ = 0;
    double d5220_ = 0, d5232_ = 0, d5421_ = 0, d5433_ = 0;
};
