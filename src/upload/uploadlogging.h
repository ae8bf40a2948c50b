#pragma once

#include <QLoggingCategory>

// Developer diagnostics of the upload module (enable with QT_LOGGING_RULES="tellwick.upload*=true").
Q_DECLARE_LOGGING_CATEGORY(lcUpload)
