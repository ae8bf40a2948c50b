#pragma once

#include "track/passsearch.h"

#include <QString>

// The texts of the passes table and the sky view, all in UTC. A pass cut by the search range says
// so instead of showing the range's edge as its AOS or LOS; a pass up over the whole range has none.
QString DateTimeText(UtcSeconds t);  // 2022-09-19 08:05:09
QString ClockText(UtcSeconds t);     // 08:05:09
QString DurationText(UtcSeconds seconds); // 9:41, or 1:02:03 from an hour
QString AzimuthText(double degrees); // whole degrees from 0 to 359
QString ElevationText(double degrees);

QString PassStatusText(const Pass &pass, UtcSeconds now); // "in progress", "up all day" or empty
QString AosText(const Pass &pass);
QString LosText(const Pass &pass);
QString PassDurationText(const Pass &pass);
QString MaxElevationTimeText(const Pass &pass);
QString AosAzimuthText(const Pass &pass);
QString LosAzimuthText(const Pass &pass);

inline const QString UpAllDay = QStringLiteral("up all day");
inline const QString InProgress = QStringLiteral("in progress");
