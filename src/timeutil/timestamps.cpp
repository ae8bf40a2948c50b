/*
 * Derives the UTC offset, whole-second UTC times, fixed-width timestamp text and Unix milliseconds
 * from a Clock's current local moment.
 */
#include "timeutil/timestamps.h"

#include "timeutil/datepattern.h"

#include <QLocale>
#include <QTimeZone>

int UtcOffsetMinutes(const Clock &clock)
{
    return clock.now().offsetFromUtc() / 60;
}

QDateTime UtcNow(const Clock &clock)
{
    const QDateTime local = clock.now();
    // Drops the milliseconds before converting, so the UTC time falls on a whole second.
    const QDateTime whole = local.addMSecs(-local.time().msec());
    return whole.toUTC();
}

QString TimestampTextOf(const QDateTime &utc)
{
    const QDateTime t = utc.toUTC();
    // The milliseconds are zero-padded to three digits, so 7 ms gives ".007" and the text keeps
    // its width.
    return FormatDatePattern(QStringLiteral("yyyy-MM-dd HH:nn:ss"), t, QLocale::c()) + u'.'
        + QStringLiteral("%1").arg(t.time().msec(), 3, 10, QLatin1Char('0'));
}

QString TimestampText(const Clock &clock)
{
    return TimestampTextOf(clock.now());
}

qint64 UtcMilliseconds(const Clock &clock)
{
    return clock.now().toMSecsSinceEpoch();
}
