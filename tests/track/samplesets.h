#pragma once

#include "track/elements.h"
#include "track/lookangles.h"

#include <string>

// Element sets shared by the tracking tests, and the station they are seen from.

inline const StationSite Munich{48.15, 11.58, 0.52};

inline const std::string IssName = "ISS (ZARYA)";
inline const std::string IssLine1 =
    "1 25544U 98067A   22262.51782528  .00002182  00000-0  46269-4 0  9996";
inline const std::string IssLine2 =
    "2 25544  51.6416 191.3609 0006703 325.0288 140.3279 15.50120801359813";

// The ISS set above as the reader gives it.
inline OrbitalElements IssElements()
{
    OrbitalElements e;
    e.Epoch = 22262.51782528;
    e.Inclination = 51.6416;
    e.RaanAtEpoch = 191.3609;
    e.Eccentricity = 0.0006703;
    e.ArgPerigeeAtEpoch = 325.0288;
    e.MeanAnomalyAtEpoch = 140.3279;
    e.MeanMotion = 15.50120801;
    e.MeanMotionDot = 0.00002182;
    e.Bstar = 0.46269e-4;
    e.RevAtEpoch = 35981;
    return e;
}

// A geostationary satellite: circular, equatorial, one revolution per sidereal day.
inline OrbitalElements GeostationaryElements()
{
    OrbitalElements e;
    e.Epoch = 22262.0;
    e.MeanMotion = 1.00273791;
    e.MeanAnomalyAtEpoch = 100;
    return e;
}
