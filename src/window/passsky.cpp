/*
 * Works out sky positions by running one tracking cycle at a given time, and samples a pass into
 * the track that the sky view draws.
 */
#include "window/passsky.h"

#include "track/trackingcycle.h"
#include "window/passcells.h"

#include <algorithm>

namespace {

constexpr UtcSeconds ShortestStep = 10;
constexpr UtcSeconds MostPoints = 1500;

} // namespace

QPointF SkyPositionAt(const OrbitalElements &elements, const StationSite &site, UtcSeconds t)
{
    TrackState state;
    TrackingCycle(elements, site, 0, 0, CycleTimeAt(t), state);
    return {state.SatAzimuth, state.SatElevation};
}

SkyPass SkyPassOf(const Pass &pass, const OrbitalElements &elements, const StationSite &site)
{
    SkyPass sky;
    // A step of at least 10 seconds, otherwise about 1500 points: a 600-second pass is sampled
    // every 10 seconds, while a whole day takes steps of about 57 seconds.
    const UtcSeconds step = std::max(ShortestStep, (pass.Los - pass.Aos) / MostPoints);
    for (UtcSeconds t = pass.Aos; t < pass.Los; t += step)
        sky.track.append(SkyPositionAt(elements, site, t));
    // The LOS is added on its own, so the track ends exactly at LOS even when the step does not
    // divide the pass.
    sky.track.append(SkyPositionAt(elements, site, pass.Los));
    if (!pass.UpAtStart)
        sky.aosTime = ClockText(pass.Aos);
    if (!pass.UpAtEnd)
        sky.losTime = ClockText(pass.Los);
    return sky;
}
