#pragma once

#include "track/skydirection.h"

#include <functional>
#include <optional>
#include <vector>

// Where the antenna rotator points: decisions as plain functions of the satellite's track, the
// rotator's limits and the threshold. Times are UTC seconds with a fraction.

// What the rotator can reach (conf.ini: ROTATOR_AZ_MIN, ROTATOR_AZ_MAX, ROTATOR_EL_MAX). An azimuth
// range wider than 360 degrees is an overwind rotator; an elevation up to 180 one that tilts over
// the zenith ("flip"), so that it can look at every direction with its azimuth turned half round.
struct RotatorLimits {
    double azMin = 0;
    double azMax = 360;
    double elMax = 90;

    bool canFlip() const { return elMax >= 180; }
};

// The satellite's direction at a moment.
using SkyTrack = std::function<AzEl(double utcSeconds)>;

struct TimedDirection {
    double time = 0;
    AzEl direction;
};

// How the rotator follows one pass, chosen before it starts so that it never turns a full circle
// in the middle of it: the side it looks from, and the part of its azimuth range it keeps the pass
// in. A flip rotator may look at a direction flipped over the zenith (azimuth + 180, elevation
// 180 - el), for the whole pass or, over a high pass, wherever that keeps its azimuth near one
// value: near the zenith it then only tilts, along the plane of that azimuth, where the satellite
// stays within half the threshold of that plane.
struct PassPlan {
    enum class Side { Direct, Flipped, Over };
    Side side = Side::Direct;
    double overAzimuth = 0;    // Over: the azimuth kept
    double overTolerance = 0;  // Over: how far from its plane the satellite may be, degrees
    double windowStart = 0;    // azimuths are taken in windowStart .. windowStart + 360
    bool fits = true;          // false: the rotator's stop lies inside the pass
    std::optional<double> turnAt;  // when it then turns round (the first such moment)
};

// `pass`: the satellite's directions in time order from AOS to LOS (one a second will do).
// `rotatorNow`: where the rotator stands, so that of two equal ways the nearer is taken.
PassPlan PlanPass(const std::vector<TimedDirection> &pass, const RotatorLimits &limits,
                  double threshold, const std::optional<AzEl> &rotatorNow);

// The rotator's position for a direction, by the plan and within the limits.
AzEl RotatorPositionFor(const PassPlan &plan, const RotatorLimits &limits, const AzEl &direction);

// Leading the satellite: where it will be once it has moved `threshold` degrees on from where it
// is now, looking at most `longestLead` seconds ahead.
AzEl LeadDirection(const SkyTrack &track, double now, double threshold, double longestLead);

// Whether a new position must go out now: nothing was commanded yet, or the satellite will be more
// than `threshold` degrees from the commanded direction by the next check, `period` from now.
bool NeedsNewPosition(const SkyTrack &track, double now, double period,
                      const std::optional<AzEl> &commanded, double threshold);
