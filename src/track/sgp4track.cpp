#include "track/sgp4track.h"
#include "track/anglemath.h"
#include "track/sgp4elements.h"

#include "track/gmst.h"
#include "track/orbit.h"
#include "track/sun.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double TimeBaseDay0 = 10228;  // 1978-01-01 in model days
constexpr double DegreesPerRadianExact = 180 / std::numbers::pi;

double Length(const Vec3 &v)
{
    return std::sqrt(Dot(v, v));
}

} // namespace

Sgp4Track::Sgp4Track(const OrbitalElements &elements) : orbit_(Sgp4ElementsOf(elements)) {}

double Sgp4Track::ModelDayOfUtc(double utcSeconds)
{
    return utcSeconds / SecondsPerDay + UnixEpochDays;
}

std::optional<Sgp4Track::Sight> Sgp4Track::At(double modelDay, const StationSite &site) const
{
    Sight sight;
    sight.State = orbit_.At((modelDay - orbit_.Elements().EpochDays) * Sgp4Units::MinutesPerDay);
    if (sight.State.Error != Sgp4Error::None)
        return std::nullopt;
    sight.Gmst = GmstIau82(modelDay + Sgp4Units::JulianDateOfDay0);
    sight.Look = LookFromStation(sight.State.Position, sight.State.Velocity, sight.Gmst, StationOnWgs84(site));
    if (!std::isfinite(sight.Look.Azimuth) || !std::isfinite(sight.Look.Elevation))
        return std::nullopt;
    return sight;
}

CycleResult Sgp4TrackingCycle(const Sgp4Track &track, const OrbitalElements &current, const StationSite &site,
                              double attitudeLon, double attitudeLat, const CycleTime &time, TrackState &state)
{
    const TimeBase base = TimeBaseOf(time, current.Epoch);
    CycleResult result;
    result.DayNumber = base.DayNumber;
    result.DayFraction = base.DayFraction;
    result.EpochDay = base.EpochDay;
    const auto sight = current.MeanMotion != 0
                           ? track.At(base.DayNumber + base.DayFraction + TimeBaseDay0, site)
                           : std::nullopt;
    if (!sight) {
        state = TrackState{};
        return result;
    }
    result.Computed = true;
    result.ElapsedDays = ElapsedDaysOf(base);
    result.SiderealAngle = sight->Gmst * DegreesPerRadianExact;
    result.SatDistance = Length(sight->State.Position);
    result.SatRange = sight->Look.Range;

    const SubSatPoint point = SubSatPointOnWgs84(sight->Look.EarthFixed);
    state.Computed = true;
    state.SatAzimuth = sight->Look.Azimuth;
    state.SatElevation = sight->Look.Elevation;
    state.SubSatLat = point.SubSatLat;
    state.SubSatLon = point.SubSatLon;
    const Vec3 sun = SunVectorAt(base.DayNumber, base.DayFraction);
    state.Eclipsed = IsEclipsed(sun, sight->State.Position, result.SatDistance);
    const Matrix3 plane = OrbitMatrixOf(sight->State.ArgPerigee * DegreesPerRadianExact,
                                        sight->State.Node * DegreesPerRadianExact,
                                        sight->State.Inclination * DegreesPerRadianExact);
    state.Illumination = IlluminationOf(attitudeLon, attitudeLat, plane, sun, state.Eclipsed);
    return result;
}

SatView Sgp4SatView(const Sgp4Track &track, const StationSite &site, double utcSeconds)
{
    const auto sight = track.At(Sgp4Track::ModelDayOfUtc(utcSeconds), site);
    if (!sight)
        return {};
    return {sight->Look.Azimuth, sight->Look.Elevation, sight->Look.Range, sight->Look.RangeRate};
}
