#pragma once

#include "track/elements.h"

#include <optional>
#include <string>

// The ranges every element set must keep, whatever its format (element lines or mean-element
// messages): one home for them, so that both readers judge alike.

struct ElementRange {
    const char *what;
    double low, high;

    bool Holds(double value) const { return value >= low && value <= high; }
};

inline constexpr ElementRange InclinationRange{"inclination", 0, 180};
inline constexpr ElementRange RaanRange{"right ascension of the node", 0, 360};
inline constexpr ElementRange ArgPerigeeRange{"argument of perigee", 0, 360};
inline constexpr ElementRange MeanAnomalyRange{"mean anomaly", 0, 360};
// Revolutions a day; a faster orbit would run inside the Earth. 0 is refused on its own.
inline constexpr ElementRange MeanMotionRange{"mean motion", 0, 17};
inline constexpr ElementRange MeanMotionDotRange{"mean motion derivative", -1, 1};
inline constexpr ElementRange EpochDayRange{"epoch day", 1, 366.99999999};

// Why an orbit that passed the ranges above still cannot be flown: a mean motion of 0, an
// eccentricity of 1 or more, a perigee below the Earth's surface. Nothing when it can.
std::optional<std::string> OrbitFault(const OrbitalElements &elements);
