#include "track/sgp4elements.h"
#include "track/anglemath.h"

#include "track/timebase.h"

#include <numbers>

namespace {

// Julian date of day 0 of TimeBase's scale (1978-01-01).
constexpr double JulianDateOfTimeBaseDay0 = 2443509.5;
// Revolutions a day to radians a minute, as the published implementations divide.
constexpr double RevolutionsPerDayPerRadianPerMinute = Sgp4Units::MinutesPerDay / (2 * Pi);

} // namespace

double Sgp4EpochDaysOf(double epoch)
{
    // Held as a Julian date on the way, as the published implementations hold it: an orbit of
    // eccentricity near 1 turns the last bits of the epoch into millimetres at perigee.
    const double julianDate = TimeBaseOf(CycleTime{}, epoch).EpochDay + JulianDateOfTimeBaseDay0;
    return julianDate - Sgp4Units::JulianDateOfDay0;
}

Sgp4Elements Sgp4ElementsOf(const OrbitalElements &e)
{
    Sgp4Elements s;
    s.EpochDays = Sgp4EpochDaysOf(e.Epoch);
    s.Bstar = e.Bstar;
    s.Eccentricity = e.Eccentricity;
    s.Inclination = e.Inclination * RadiansPerDegree;
    s.Node = e.RaanAtEpoch * RadiansPerDegree;
    s.ArgPerigee = e.ArgPerigeeAtEpoch * RadiansPerDegree;
    s.MeanAnomaly = e.MeanAnomalyAtEpoch * RadiansPerDegree;
    s.MeanMotion = e.MeanMotion / RevolutionsPerDayPerRadianPerMinute;
    return s;
}
