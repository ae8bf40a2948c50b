#pragma once

#include "track/lookangles.h"
#include "track/passtable.h"
#include "window/skyview.h"

#include <QPointF>

// Where a satellite stands at `t`, as (azimuth, elevation) in degrees.
QPointF SkyPositionAt(const OrbitalElements &elements, const StationSite &site, UtcSeconds t);

// A pass's track from its AOS to its LOS, with the marks of the ends the search found. A pass up over
// the whole search range is drawn over that range: the day's track, without horizon ends.
SkyPass SkyPassOf(const Pass &pass, const OrbitalElements &elements, const StationSite &site);
