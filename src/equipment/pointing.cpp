#include "equipment/pointing.h"

#include "track/anglemath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Side = PassPlan::Side;

constexpr double LeadStep = 0.5;     // seconds
constexpr double LeadPrecision = 0.01;
constexpr double EqualCost = 0.5;    // degrees: costs closer than this count as equal

double Wrapped180(double angle)
{
    return angle - 360 * std::round(angle / 360);
}

// The direction as seen from the other side of the zenith.
AzEl Flipped(const AzEl &d)
{
    return {d.azimuth + 180, 180 - d.elevation};
}

// Over a high pass: in the vertical plane of `azimuth` when the direction lies close enough to it,
// otherwise from the side whose azimuth is nearer `azimuth`.
AzEl Over(const AzEl &d, double azimuth, double tolerance)
{
    const double off = d.azimuth - azimuth;
    const double along = DegCos(d.elevation) * DegCos(off);    // towards `azimuth`
    const double across = DegCos(d.elevation) * DegSin(off);   // out of the plane
    if (DegAsin(std::abs(across)) <= tolerance) {
        // 0 to 180 over the sky; below the horizon, the horizon on that side.
        const double tilt = DegAtan2(DegSin(d.elevation), along);
        return {azimuth, tilt > 270 ? 0 : std::min(tilt, 180.0)};
    }
    return std::abs(Wrapped180(off)) <= 90 ? d : Flipped(d);
}

AzEl OnSide(const PassPlan &plan, const AzEl &d)
{
    switch (plan.side) {
    case Side::Direct: return d;
    case Side::Flipped: return Flipped(d);
    case Side::Over: return Over(d, plan.overAzimuth, plan.overTolerance);
    }
    return d;
}

// The azimuth turned by whole circles to lie nearest `near`.
double Nearest(double azimuth, double near)
{
    return azimuth + 360 * std::round((near - azimuth) / 360);
}

double Travel(const AzEl &a, const AzEl &b)
{
    return std::max(std::abs(a.azimuth - b.azimuth), std::abs(a.elevation - b.elevation));
}

// One way to follow a pass: the rotator's positions, unwrapped so that the azimuth never jumps.
struct Way {
    std::vector<AzEl> positions;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
};

Way Unwrapped(const std::vector<TimedDirection> &pass, const PassPlan &plan)
{
    Way way;
    for (const TimedDirection &s : pass) {
        AzEl p = OnSide(plan, s.direction);
        p.azimuth = way.positions.empty() ? Wrap360(p.azimuth) : Nearest(p.azimuth, way.positions.back().azimuth);
        way.positions.push_back(p);
        way.lowest = std::min(way.lowest, p.azimuth);
        way.highest = std::max(way.highest, p.azimuth);
    }
    return way;
}

// How far the rotator turns: to the start of the pass, then along it (both axes at once).
double CostOf(const Way &way, double shift, const std::optional<AzEl> &rotatorNow)
{
    double cost = 0;
    for (std::size_t i = 1; i < way.positions.size(); ++i)
        cost += Travel(way.positions[i - 1], way.positions[i]);
    if (rotatorNow)
        cost += Travel(*rotatorNow, {way.positions.front().azimuth + shift, way.positions.front().elevation});
    return cost;
}

// The sides a rotator can take. Over a high pass the azimuth kept is square to the satellite's
// direction at its peak, on the side of AOS.
std::vector<PassPlan> Sides(const std::vector<TimedDirection> &pass, const RotatorLimits &limits,
                            double threshold)
{
    std::vector<PassPlan> sides{PassPlan{}};
    if (!limits.canFlip())
        return sides;
    PassPlan flipped;
    flipped.side = Side::Flipped;
    sides.push_back(flipped);
    const auto peak = std::max_element(pass.begin(), pass.end(), [](const TimedDirection &a, const TimedDirection &b) {
        return a.direction.elevation < b.direction.elevation;
    });
    const double aos = pass.front().direction.azimuth;
    const double left = peak->direction.azimuth - 90, right = peak->direction.azimuth + 90;
    PassPlan over;
    over.side = Side::Over;
    over.overAzimuth = Wrap360(std::abs(Wrapped180(left - aos)) <= std::abs(Wrapped180(right - aos)) ? left : right);
    over.overTolerance = threshold / 2;
    sides.push_back(over);
    return sides;
}

// A rotator whose stop lies inside the pass: it turns round where the azimuth crosses the stop.
PassPlan NotFitting(const std::vector<TimedDirection> &pass, const RotatorLimits &limits)
{
    PassPlan plan;
    plan.windowStart = limits.azMin;
    plan.fits = false;
    for (std::size_t i = 1; i < pass.size(); ++i) {
        const double before = RotatorPositionFor(plan, limits, pass[i - 1].direction).azimuth;
        const double after = RotatorPositionFor(plan, limits, pass[i].direction).azimuth;
        if (std::abs(after - before) > 180) {
            plan.turnAt = pass[i].time;
            break;
        }
    }
    return plan;
}

} // namespace

PassPlan PlanPass(const std::vector<TimedDirection> &pass, const RotatorLimits &limits,
                  double threshold, const std::optional<AzEl> &rotatorNow)
{
    if (pass.empty()) {
        PassPlan plain;
        plain.windowStart = limits.azMin;
        return plain;
    }
    std::optional<PassPlan> best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (const PassPlan &side : Sides(pass, limits, threshold)) {
        const Way way = Unwrapped(pass, side);
        const double span = way.highest - way.lowest;
        if (span >= 360)
            continue;  // no azimuth window holds it
        // Every whole-circle shift that keeps the pass inside the limits.
        for (double k = std::ceil((limits.azMin - way.lowest) / 360); way.highest + 360 * k <= limits.azMax; ++k) {
            const double cost = CostOf(way, 360 * k, rotatorNow);
            if (cost >= bestCost - EqualCost)
                continue;
            bestCost = cost;
            best = side;
            best->windowStart = way.lowest + 360 * k - (360 - span) / 2;
        }
    }
    return best ? *best : NotFitting(pass, limits);
}

AzEl RotatorPositionFor(const PassPlan &plan, const RotatorLimits &limits, const AzEl &direction)
{
    AzEl p = OnSide(plan, direction);
    p.azimuth = plan.windowStart + Wrap360(p.azimuth - plan.windowStart);
    p.azimuth = std::clamp(p.azimuth, limits.azMin, limits.azMax);
    p.elevation = std::clamp(p.elevation, 0.0, limits.elMax);
    return p;
}

AzEl LeadDirection(const SkyTrack &track, double now, double threshold, double longestLead)
{
    const AzEl here = track(now);
    double before = 0;
    for (double lead = LeadStep; lead < longestLead; lead += LeadStep) {
        if (SkySeparation(here, track(now + lead)) < threshold) {
            before = lead;
            continue;
        }
        // The moment it reaches the threshold, between the last two steps.
        double after = lead;
        while (after - before > LeadPrecision) {
            const double middle = (before + after) / 2;
            (SkySeparation(here, track(now + middle)) < threshold ? before : after) = middle;
        }
        return track(now + before);
    }
    return track(now + longestLead);
}

bool NeedsNewPosition(const SkyTrack &track, double now, double period,
                      const std::optional<AzEl> &commanded, double threshold)
{
    return !commanded || SkySeparation(track(now + period), *commanded) > threshold;
}
