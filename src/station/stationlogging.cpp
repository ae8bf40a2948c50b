/*
 * Defines lcStation; debug messages stay off until enabled, info and above show.
 */
#include "station/stationlogging.h"

Q_LOGGING_CATEGORY(lcStation, "tellwick.station", QtInfoMsg)
