#pragma once

#include "track/elements.h"
#include "track/lookangles.h"
#include "track/timebase.h"

// Where the selected satellite stands, as the program shows it and as the frame intake reads it.
// A cycle that cannot compute the track clears it: nothing computed means not visible.
struct TrackState {
    bool Computed = false;    // the fields below hold a computed track
    double SatAzimuth = 0;
    double SatElevation = 0;
    double SubSatLat = 0;
    double SubSatLon = 0;
    double Illumination = 0;  // percent
    bool Eclipsed = false;
};

// What one cycle worked out besides the track itself.
struct CycleResult {
    int DayNumber = 0;
    double DayFraction = 0;
    double EpochDay = 0;
    bool Computed = false;  // false when there is no usable element set (MeanMotion 0)
    double ElapsedDays = 0;
    double SiderealAngle = 0;
    double SatDistance = 0;
    double SatRange = 0;
};

// One tracking cycle: time base, orbit, look angles and sub-satellite point, Sun, eclipse and
// illumination, in that order. With a MeanMotion of 0 only the time base is worked out and
// `state` is cleared, so that no earlier satellite's angles stay behind. The site's model computes;
// with SGP4 an orbit the model cannot give (decayed) is no track either. The illumination is the
// Sun's on a spacecraft antenna whose axis has longitude and latitude 0 in the orbit plane.
CycleResult TrackingCycle(const OrbitalElements &current, const StationSite &site, const CycleTime &time,
                          TrackState &state);
