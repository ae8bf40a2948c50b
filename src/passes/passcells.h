#pragma once

#include "passes/passforecast.h"
#include "track/passsearch.h"

#include <QString>

// The cells of the passes table, all in UTC, the same in the passes window and on the status page. A pass cut by the search range says so instead of
// showing the range's edge as its AOS or LOS; a pass up over the whole range has none.
QString PassStatusText(const Pass &pass, UtcSeconds now); // "in progress", "up all day" or empty
QString AosText(const Pass &pass);                        // with its date
QString LosText(const Pass &pass);
QString DurationText(const Pass &pass);
QString MaxElevationTimeText(const Pass &pass);
QString AosAzimuthText(const Pass &pass);
QString LosAzimuthText(const Pass &pass);

inline const QString UpAllDay = QStringLiteral("up all day");
inline const QString InProgress = QStringLiteral("in progress");
