#pragma once

#include <QLoggingCategory>

// Developer diagnostics of the element-set refresh (enable with QT_LOGGING_RULES="tellwick.tle*=true").
Q_DECLARE_LOGGING_CATEGORY(lcTle)
