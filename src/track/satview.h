#pragma once

#include "track/elements.h"
#include "track/lookangles.h"

// The satellite as the station's antenna and radio need it: where it stands at a moment given to
// the millisecond, and how fast its distance changes (for the Doppler shift).
struct SatView {
    double Azimuth = 0;    // degrees, 0 north, 90 east, 0 up to under 360
    double Elevation = 0;  // degrees, -90 to 90
    double Range = 0;      // km from the station
    double RangeRate = 0;  // km/s, positive while the satellite moves away
};

// `utcSeconds`: seconds since 1970-01-01 00:00:00 UTC, with a fraction. Needs a MeanMotion other
// than 0. At whole seconds the angles and the range are those of the tracking cycle.
//
// The range rate comes from the orbit model's own velocity (the time derivative of its position:
// motion along the ellipse, the turning of node and perigee, the Earth's rotation under it),
// projected on the line of sight. A difference of two ranges would do as well in theory but loses
// digits to the short interval and follows the steps of the Kepler iteration.
//
// By the site's model: with SGP4 the station stands on WGS-84 and the range rate is the model's;
// all zero when the model cannot give the moment.
SatView SatViewAt(const OrbitalElements &elements, const StationSite &site, double utcSeconds);
