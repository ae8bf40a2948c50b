/*
 * Defines lcKiss with info as its default level, so qCDebug stays silent.
 */
#include "kiss/kisslogging.h"

Q_LOGGING_CATEGORY(lcKiss, "tellwick.kiss", QtInfoMsg)
