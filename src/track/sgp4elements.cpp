#include "track/sgp4elements.h"

#include "track/timebase.h"

#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double RadiansPerDegree = Pi / 180;

// Julian dates of day 0 of TimeBase's scale (1978-01-01) and of the model's (1949-12-31).
constexpr double JulianDateOfTimeBaseDay0 = 2443509.5;
constexpr double JulianDateOfModelDay0 = 2433281.5;
// Revolutions a day to radians a minute, as the published implementations divide.
constexpr double RevolutionsPerDayPerRadianPerMinute = Sgp4Units::MinutesPerDay / (2 * Pi);

} // namespace

double Sgp4EpochDaysOf(double epoch)
{
    // Held as a Julian date on the way, as the published implementations hold it: an orbit of
    // eccentricity near 1 turns the last bits of the epoch into millimetres at perigee.
    const double julianDate = TimeBaseOf(CycleTime{}, epoch).EpochDay + JulianDateOfTimeBaseDay0;
    return julianDate - JulianDateOfModelDay0;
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
