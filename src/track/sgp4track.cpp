/*
 * Builds the SGP4 model once from the element set. For a model day, it runs the model at the
 * minutes since the epoch and turns the TEME state into look angles from the station on WGS-84. It
 * gives nothing on a model error or on non-finite angles.
 */
#include "track/sgp4track.h"
#include "track/anglemath.h"
#include "track/sgp4elements.h"

#include "track/gmst.h"

#include <cmath>

Sgp4Track::Sgp4Track(const OrbitalElements &elements) : orbit_(Sgp4ElementsOf(elements)) {}

double Sgp4Track::ModelDayOfUtc(double utcSeconds)
{
    // UTC second 0 gives UnixEpochDays, 7306 model days.
    return utcSeconds / SecondsPerDay + UnixEpochDays;
}

std::optional<Sgp4Track::Sight> Sgp4Track::At(double modelDay, const StationSite &site) const
{
    Sight sight;
    sight.State = orbit_.At((modelDay - orbit_.Elements().EpochDays) * Sgp4Units::MinutesPerDay);
    if (sight.State.Error != Sgp4Error::None)
        return std::nullopt;
    // GMST takes a Julian date: the model day plus the Julian date of day 0.
    sight.Gmst = GmstIau82(modelDay + Sgp4Units::JulianDateOfDay0);
    sight.Look = LookFromStation(sight.State.Position, sight.State.Velocity, sight.Gmst, StationOnWgs84(site));
    if (!std::isfinite(sight.Look.Azimuth) || !std::isfinite(sight.Look.Elevation))
        return std::nullopt;
    return sight;
}
