/*
 * Defines lcApp: by default it shows info messages and above, not debug.
 */
#include "station/applogging.h"

Q_LOGGING_CATEGORY(lcApp, "tellwick.app", QtInfoMsg)
