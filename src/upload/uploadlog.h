#pragma once

#include <QLoggingCategory>

// Developer diagnostics of the upload module; the operator's record stays the event log.
Q_DECLARE_LOGGING_CATEGORY(lcUpload)
