#include "track/passsearch.h"
#include "track/anglemath.h"

#include "track/earth.h"
#include "track/sgp4track.h"
#include "track/trackingcycle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The elevation rises to one peak and falls again over many coarse steps, so the seconds between
// samples matter only where it crosses 0 (the pass's edges) and around a peak (its highest second,
// or a grazing pass that no sample caught). Within a step of its peak the elevation changes by far
// less than the margin, so a peak whose best sample lies lower stays below the horizon.
constexpr UtcSeconds CoarseStep = 10;
constexpr double PeakMargin = 5;  // degrees
// Far below the horizon the samples may lie further apart, as long as the elevation cannot climb
// back to within the margin in between.
constexpr UtcSeconds LongestStep = 600;
constexpr double SightRateSafety = 1.5;

// An upper bound of how fast the line of sight to the satellite turns, degrees a second: its
// fastest motion against the ground (speed at perigee plus the Earth's turning under the apogee)
// seen from its closest possible distance (its lowest height above the station).
double MaxSightRate(const OrbitalElements &e, const StationSite &site)
{
    if (!(e.MeanMotion > 0) || !(e.Eccentricity >= 0 && e.Eccentricity < 1))
        return std::numeric_limits<double>::infinity();  // no bound: every coarse step is taken
    const double n = e.MeanMotion * 2 * Pi / 86400;  // rad / s
    const double a = std::cbrt(Wgs84::Gravity / (n * n));
    const double perigee = a * (1 - e.Eccentricity);
    const double apogee = a * (1 + e.Eccentricity);
    const double speed = std::sqrt(Wgs84::Gravity * (2 / perigee - 1 / a)) + Wgs84::RotationRate * apogee;
    const double closest = std::max(perigee - Wgs84::EquatorialRadius - std::max(site.QthHeight, 0.0), 50.0);
    return SightRateSafety * speed / closest * 180 / Pi;
}

struct Sample {
    UtcSeconds time = 0;
    double elevation = 0;
    double azimuth = 0;
};

// The elevation and azimuth of TrackingCycle; with SGP4 from a model prepared once, and a moment the
// model cannot give lies below the horizon.
class Sampler {
public:
    Sampler(const OrbitalElements &elements, const StationSite &site)
        : elements_(elements), site_(site)
    {
        if (site.Model == TrackModel::Sgp4 && elements.MeanMotion != 0)
            sgp4_.emplace(elements);
    }

    Sample At(UtcSeconds time) const
    {
        if (sgp4_) {
            const auto sight = sgp4_->At(Sgp4Track::ModelDayOfUtc(static_cast<double>(time)), site_);
            return sight ? Sample{time, sight->Look.Elevation, sight->Look.Azimuth} : Sample{time, -90, 0};
        }
        TrackState state;
        TrackingCycle(elements_, site_, CycleTimeAt(time), state);
        return {time, state.SatElevation, state.SatAzimuth};
    }

private:
    const OrbitalElements &elements_;
    const StationSite &site_;
    std::optional<Sgp4Track> sgp4_;
};

// Gathers passes from samples given in time order, every second of each pass's edges included.
class PassTracker {
public:
    // `upBefore`: the satellite was already up in the second before `from`.
    PassTracker(UtcSeconds from, bool upBefore) : from_(from), upBefore_(upBefore) {}

    void Feed(const Sample &s)
    {
        if (s.elevation > 0) {
            if (!up_)
                Begin(s);
            else if (s.elevation > current_.MaxElevation)
                Peak(s);
            last_ = s;
        } else if (up_) {
            End(false);
        }
    }

    // `upAfter`: the satellite is still up in the second after the last sample.
    std::vector<Pass> Finish(bool upAfter)
    {
        if (up_)
            End(upAfter);
        return passes_;
    }

private:
    void Begin(const Sample &s)
    {
        up_ = true;
        current_ = Pass{};
        current_.Aos = s.time;
        current_.AosAzimuth = s.azimuth;
        current_.UpAtStart = s.time == from_ && upBefore_;
        Peak(s);
    }

    void Peak(const Sample &s)
    {
        current_.MaxElevation = s.elevation;
        current_.MaxElevationTime = s.time;
    }

    void End(bool cutByRange)
    {
        up_ = false;
        current_.Los = last_.time;
        current_.LosAzimuth = last_.azimuth;
        current_.UpAtEnd = cutByRange;
        passes_.push_back(current_);
    }

    UtcSeconds from_;
    bool upBefore_;
    bool up_ = false;
    Pass current_;
    Sample last_;
    std::vector<Pass> passes_;
};

// Every CoarseStep seconds while the satellite is within the margin of the horizon or above.
std::vector<Sample> CoarseSamples(const Sampler &sampler, double maxSightRate, UtcSeconds from, UtcSeconds to)
{
    std::vector<Sample> samples;
    for (UtcSeconds t = from; t < to;) {
        samples.push_back(sampler.At(t));
        const double safeSeconds = (-samples.back().elevation - PeakMargin) / maxSightRate;
        t += std::clamp(static_cast<UtcSeconds>(safeSeconds), CoarseStep, LongestStep);
    }
    samples.push_back(sampler.At(to));
    return samples;
}

bool IsNearPeak(const std::vector<Sample> &samples, std::size_t i)
{
    const double el = samples[i].elevation;
    return el > -PeakMargin && (i == 0 || el >= samples[i - 1].elevation)
           && (i + 1 == samples.size() || el >= samples[i + 1].elevation);
}

// Whether the seconds between samples i and i + 1 must be worked out one by one.
std::vector<bool> IntervalsToRefine(const std::vector<Sample> &samples)
{
    std::vector<bool> refine(samples.size(), false);
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        if ((samples[i].elevation > 0) != (samples[i + 1].elevation > 0))
            refine[i] = true;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!IsNearPeak(samples, i))
            continue;
        refine[i] = true;
        if (i > 0)
            refine[i - 1] = true;
    }
    return refine;
}

} // namespace

std::vector<Pass> FindPasses(const OrbitalElements &elements, const StationSite &site, UtcSeconds from,
                             UtcSeconds to)
{
    if (to < from)
        return {};
    const Sampler sampler(elements, site);
    const std::vector<Sample> samples = CoarseSamples(sampler, MaxSightRate(elements, site), from, to);
    const std::vector<bool> refine = IntervalsToRefine(samples);
    PassTracker tracker(from, sampler.At(from - 1).elevation > 0);
    tracker.Feed(samples.front());
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        if (refine[i]) {
            for (UtcSeconds t = samples[i].time + 1; t < samples[i + 1].time; ++t)
                tracker.Feed(sampler.At(t));
        }
        tracker.Feed(samples[i + 1]);
    }
    return tracker.Finish(sampler.At(to + 1).elevation > 0);
}
