#pragma once

#include "timeutil/clock.h"

#include <QString>

// Minutes by which the local zone is ahead of UTC at this moment (east positive).
int UtcOffsetMinutes(const Clock &clock);

// UTC date and time to the whole second: the local wall clock minus the offset.
QDateTime UtcNow(const Clock &clock);

// "yyyy-MM-dd HH:nn:ss.fff" in UTC, always 23 characters.
QString TimestampText(const Clock &clock);

// The timestamp text of a given UTC moment.
QString TimestampTextOf(const QDateTime &utc);

// Unix time in milliseconds, independent of the local zone.
qint64 UtcMilliseconds(const Clock &clock);
