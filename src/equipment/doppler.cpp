/*
 * Doppler shifts for the radio's dial, and two decisions around them: when a new dial value is
 * worth sending, and when a read-back difference is the operator's own tuning rather than the
 * radio's rounding.
 */
#include "equipment/doppler.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A timer due every period may fire a few milliseconds early.
constexpr double PeriodJitterSeconds = 0.02;

} // namespace

double DownlinkDial(double hz, double rangeRateKmS)
{
    // Example: 145.8 MHz receding at 3 km/s gives about 1459 Hz lower.
    return hz * (1 - rangeRateKmS / SpeedOfLightKmS);
}

double UplinkDial(double hz, double rangeRateKmS)
{
    return hz * (1 + rangeRateKmS / SpeedOfLightKmS);
}

bool DialChangeDue(const std::optional<qint64> &lastSentHz, qint64 newHz, qint64 stepHz,
                   double secondsSinceLast, double periodSeconds)
{
    if (!lastSentHz)
        return true;
    // A step of at least stepHz must coincide with the period; with a 1 s period a gap of 0.985 s
    // counts, because 0.98 s is enough.
    return std::llabs(newHz - *lastSentHz) >= stepHz && secondsSinceLast >= periodSeconds - PeriodJitterSeconds;
}

qint64 DialOffsetAfterReading(qint64 offsetHz, const std::optional<qint64> &setHz, qint64 readHz,
                              qint64 stepHz)
{
    // max(step, 1) treats only an exact match as unchanged when the step is 0. Example: step 10,
    // set 145000000 Hz, read 145000500 Hz adds +500 to the offset.
    if (!setHz || std::llabs(readHz - *setHz) < std::max<qint64>(stepHz, 1))
        return offsetHz;
    return offsetHz + (readHz - *setHz);
}
