#pragma once

#include <QLoggingCategory>

// Developer diagnostics of the station core (enable with QT_LOGGING_RULES="tellwick.station*=true").
// The operator's log is the event log, not this.
Q_DECLARE_LOGGING_CATEGORY(lcStation)
