#pragma once

#include "track/earth.h"
#include "track/elements.h"

#include <cmath>

// The units of the SGP4/SDP4 model: lengths in Earth radii (WGS-72), times in minutes.
namespace Sgp4Units {
inline constexpr double MinutesPerDay = 1440;
// The Julian date of the model's day 0 (1949-12-31 0h UTC).
inline constexpr double JulianDateOfDay0 = 2433281.5;
inline constexpr double Radius = Wgs72::EquatorialRadius;  // km
// The square root of the Earth's gravity in Earth radii^1.5 per minute.
inline const double Xke = 60 / std::sqrt(Radius * Radius * Radius / Wgs72::Gravity);
// Velocities in Earth radii per minute to km/s.
inline const double KmPerSecond = Radius * Xke / 60;
} // namespace Sgp4Units

// Mean elements as the model takes them.
struct Sgp4Elements {
    double EpochDays = 0;     // days since 1949-12-31 00:00 UT
    double Bstar = 0;         // per Earth radius
    double Eccentricity = 0;
    double Inclination = 0;   // radians
    double Node = 0;          // right ascension of the ascending node, radians
    double ArgPerigee = 0;    // radians
    double MeanAnomaly = 0;   // radians
    double MeanMotion = 0;    // radians per minute, as the element set gives it
};

// The days since 1949-12-31 00:00 UT of an element set's YYDDD.dddddddd epoch (YY 57 to 99 are
// 1957 to 1999, the others 2000 to 2056).
double Sgp4EpochDaysOf(double epoch);

// The days since 1949-12-31 00:00 UT of 1970-01-01 00:00 UT, where UTC seconds count from.
inline constexpr double UnixEpochDays = 7306;

Sgp4Elements Sgp4ElementsOf(const OrbitalElements &elements);
