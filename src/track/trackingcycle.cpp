#include "track/trackingcycle.h"

#include "track/orbit.h"
#include "track/sgp4track.h"
#include "track/sun.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double TimeBaseDay0 = 10228;  // 1978-01-01 in the SGP4 model's days
constexpr double DegreesPerRadianExact = 180 / std::numbers::pi;
// The spacecraft antenna's axis in the orbit plane, for the illumination: stations never turn it
// away from this rest position.
constexpr double AttitudeLon = 0;
constexpr double AttitudeLat = 0;

double Length(const Vec3 &v)
{
    return std::sqrt(Dot(v, v));
}

// The cycle by SGP4: the same fields, the angles from the station on WGS-84, the Sun's and the
// shadow's figures from the TEME position. An orbit the model cannot give is no track.
void Sgp4Cycle(const OrbitalElements &current, const StationSite &site, const TimeBase &base, CycleResult &result, TrackState &state)
{
    const auto sight = Sgp4Track(current).At(base.DayNumber + base.DayFraction + TimeBaseDay0, site);
    if (!sight) {
        state = TrackState{};
        return;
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
    state.Illumination = IlluminationOf(AttitudeLon, AttitudeLat, plane, sun, state.Eclipsed);
}

} // namespace

CycleResult TrackingCycle(const OrbitalElements &current, const StationSite &site, const CycleTime &time,
                          TrackState &state)
{
    const TimeBase base = TimeBaseOf(time, current.Epoch);
    CycleResult result;
    result.DayNumber = base.DayNumber;
    result.DayFraction = base.DayFraction;
    result.EpochDay = base.EpochDay;
    // The orbit divides by the mean motion.
    if (current.MeanMotion == 0) {
        state = TrackState{};
        return result;
    }
    if (site.Model == TrackModel::Sgp4) {
        Sgp4Cycle(current, site, base, result, state);
        return result;
    }

    const OrbitConstants constants = OrbitConstantsOf(current);
    result.ElapsedDays = ElapsedDaysOf(base);
    result.SiderealAngle = SiderealAngleOf(base.DayNumber, base.DayFraction);
    const OrbitState orbit = PropagateOrbit(current, constants, result.ElapsedDays,
                                            result.SiderealAngle);
    result.SatDistance = orbit.SatDistance;

    const LookAngles look = LookAnglesOf(StationGeometryOf(site), orbit.SatGeocentric);
    const SubSatPoint point = SubSatPointOf(orbit.SatGeocentric, orbit.SatDistance);
    result.SatRange = look.SatRange;
    state.SatAzimuth = look.SatAzimuth;
    state.SatElevation = look.SatElevation;
    state.SubSatLat = point.SubSatLat;
    state.SubSatLon = point.SubSatLon;

    const Vec3 sun = SunVectorAt(base.DayNumber, base.DayFraction);
    state.Eclipsed = IsEclipsed(sun, orbit.SatCelestial, orbit.SatDistance);
    state.Illumination = IlluminationOf(AttitudeLon, AttitudeLat, orbit.OrbitMatrix, sun, state.Eclipsed);
    // Elements outside any orbit give no numbers at all: that is no track either.
    result.Computed = std::isfinite(state.SatElevation) && std::isfinite(state.SatAzimuth);
    state.Computed = result.Computed;
    if (!result.Computed)
        state = TrackState{};
    return result;
}
