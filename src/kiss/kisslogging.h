#pragma once

#include <QLoggingCategory>

// Developer diagnostics of the KISS module (enable with QT_LOGGING_RULES="tellwick.kiss*=true").
Q_DECLARE_LOGGING_CATEGORY(lcKiss)
