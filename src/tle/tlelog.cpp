/*
 * Defines the refresh's logging category, with debug messages off by default.
 */
#include "tle/tlelog.h"

Q_LOGGING_CATEGORY(lcTle, "tellwick.tle", QtInfoMsg)
