#pragma once

#include "track/trackmodel.h"
#include "track/vec3.h"

// The station on the ellipsoid and the satellite as seen from it.

// Where the station stands, and the orbit model it tracks with: every tracking function takes the
// site, so the model chosen here is the one the whole station uses. The model also decides the
// ellipsoid the site stands on (Plan 13's own, or WGS-84 with SGP4).
struct StationSite {
    double QthLat = 0;     // degrees, north positive
    double QthLong = 0;    // degrees, east positive
    double QthHeight = 0;  // km above the ellipsoid
    TrackModel Model = TrackModel::Plan13;
};

// Geocentric (Earth-fixed) position and local unit vectors of the station.
struct StationGeometry {
    Vec3 StationPosition;
    Vec3 UpVector;
    Vec3 EastVector;
    Vec3 NorthVector;
};

struct LookAngles {
    double SatAzimuth = 0;    // 0 north, 90 east, 0 up to under 360
    double SatElevation = 0;  // -90 to 90
    double SatRange = 0;      // km from the station
};

struct SubSatPoint {
    double SubSatLat = 0;
    double SubSatLon = 0;  // above -180 up to 180, east positive
};

StationGeometry StationGeometryOf(const StationSite &site);
LookAngles LookAnglesOf(const StationGeometry &station, const Vec3 &satGeocentric);
SubSatPoint SubSatPointOf(const Vec3 &satGeocentric, double satDistance);
