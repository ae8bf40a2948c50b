#pragma once

#include <QLoggingCategory>

// Developer diagnostics of the station core (enable with QT_LOGGING_RULES="tellwick.app*=true").
// The operator's log is the event log, not this.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
