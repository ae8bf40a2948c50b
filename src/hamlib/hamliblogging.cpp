/*
 * Defines the Hamlib log category, with debug messages off unless enabled.
 */
#include "hamlib/hamliblogging.h"

Q_LOGGING_CATEGORY(lcHamlib, "tellwick.hamlib", QtInfoMsg)
