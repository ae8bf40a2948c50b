#pragma once

#include "track/sgp4deepspace.h"
#include "track/sgp4elements.h"
#include "track/vec3.h"

#include <optional>

// The SGP4/SDP4 orbit model of published element sets (Spacetrack Report No. 3 with the
// corrections of its 2006 revision), on the WGS-72 Earth: the near-Earth model for periods below
// 225 minutes, the deep-space one with the Sun's and the Moon's terms and the 12- and 24-hour
// resonances above. Positions come out in TEME (the true equator, mean equinox of the moment).

enum class Sgp4Error {
    None = 0,
    MeanEccentricity = 1,       // the mean eccentricity left [-0.001, 1)
    MeanMotion = 2,             // the mean motion fell to 0 or below
    PerturbedEccentricity = 3,  // the eccentricity with the Sun's and Moon's terms left [0, 1]
    SemiLatusRectum = 4,        // the orbit's semi-latus rectum fell below 0
    Decayed = 6,                // the satellite is below the Earth's surface
};

// The error's meaning, as "the satellite has decayed".
const char *Sgp4ErrorText(Sgp4Error error);

struct Sgp4State {
    Sgp4Error Error = Sgp4Error::None;
    Vec3 Position;  // TEME, km
    Vec3 Velocity;  // TEME, km/s
    // The orbit plane at the moment, after the long-period terms, in radians.
    double Inclination = 0;
    double Node = 0;
    double ArgPerigee = 0;
};

// What stays the same at every moment of one element set: worked out once, then asked for any
// number of moments.
class Sgp4Orbit {
public:
    explicit Sgp4Orbit(const Sgp4Elements &elements);

    // The state `minutes` after the epoch (negative before it).
    Sgp4State At(double minutes) const;

    const Sgp4Elements &Elements() const { return elements_; }
    bool DeepSpace() const { return deep_.has_value(); }

private:
    // Coefficients of the secular and drag terms, fixed by the elements.
    struct NearEarth {
        double meanMotion = 0;     // without the Kozai form
        double semiMajorAxis = 0;  // Earth radii
        double cosI = 0, sinI = 0;
        double con41 = 0;          // 3 cos^2 i - 1
        double x1mth2 = 0;         // 1 - cos^2 i
        double x7thm1 = 0;         // 7 cos^2 i - 1
        double eta = 0;
        double cc1 = 0, cc4 = 0, cc5 = 0;
        double meanAnomalyRate = 0, argPerigeeRate = 0, nodeRate = 0;
        double omgcof = 0, xmcof = 0, nodecf = 0;
        double t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
        double d2 = 0, d3 = 0, d4 = 0;
        double xlcof = 0, aycof = 0;
        double delmo = 0, sinmao = 0;
        bool simple = false;       // the higher drag terms left out (low perigee or deep space)
    };

    struct Secular;
    Secular SecularAt(double minutes) const;
    void InitNearEarth();
    void InitHigherDragTerms(double tsi, double sfour);

    Sgp4Elements elements_;
    NearEarth near_;
    std::optional<Sgp4DeepSpace> deep_;
};
