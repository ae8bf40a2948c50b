#pragma once

#include "track/lookangles.h"
#include "track/vec3.h"

// From TEME (where SGP4 puts the satellite) to the station: the Earth turned under it by the
// Greenwich mean sidereal time (IAU 1982), the station on the WGS-84 ellipsoid. Polar motion and
// the difference of UT1 from UTC are left out: they move the satellite by metres.

struct TemeLook {
    double Azimuth = 0;    // degrees, 0 north, 90 east, 0 up to under 360
    double Elevation = 0;  // degrees, -90 to 90
    double Range = 0;      // km
    double RangeRate = 0;  // km/s, positive while the satellite moves away
    Vec3 EarthFixed;       // the satellite, km, x to latitude 0 longitude 0, z to the north pole
};

// Julian date (UTC) of a moment given in seconds since 1970-01-01 00:00:00 UTC.
double JulianDateOfUtc(double utcSeconds);

// The station on WGS-84, Earth-fixed: its place in km and its local unit vectors.
struct Wgs84Station {
    Vec3 Position;
    Vec3 East;
    Vec3 North;
    Vec3 Up;
};

Wgs84Station StationOnWgs84(const StationSite &site);

// `gmst`: the Greenwich mean sidereal angle in radians.
TemeLook LookFromStation(const Vec3 &temePosition, const Vec3 &temeVelocity, double gmst, const Wgs84Station &station);

// The point under the satellite on the WGS-84 ellipsoid (geodetic latitude), longitude above -180
// up to 180, east positive.
SubSatPoint SubSatPointOnWgs84(const Vec3 &earthFixed);
