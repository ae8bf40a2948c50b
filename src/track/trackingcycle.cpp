#include "track/trackingcycle.h"

#include "track/orbit.h"
#include "track/sgp4track.h"
#include "track/sun.h"

#include <cmath>

CycleResult TrackingCycle(const OrbitalElements &current, const StationSite &site,
                          double attitudeLon, double attitudeLat, const CycleTime &time,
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
    if (site.Model == TrackModel::Sgp4)
        return Sgp4TrackingCycle(Sgp4Track(current), current, site, attitudeLon, attitudeLat, time, state);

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
    state.Illumination = IlluminationOf(attitudeLon, attitudeLat, orbit.OrbitMatrix, sun,
                                        state.Eclipsed);
    // Elements outside any orbit give no numbers at all: that is no track either.
    result.Computed = std::isfinite(state.SatElevation) && std::isfinite(state.SatAzimuth);
    state.Computed = result.Computed;
    if (!result.Computed)
        state = TrackState{};
    return result;
}
