/*
 * Formats UTC times, decimals and degrees as text, always in UTC and with fixed patterns.
 */
#include "common/displaytext.h"

#include <QTimeZone>

#include <cmath>

namespace {

const QString DateTimePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr QChar DegreeSign(0x00B0);

} // namespace

QString UtcTimeText(qint64 utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()).toString(QStringLiteral("HH:mm:ss"));
}

QString UtcClockText(double utcSeconds)
{
    // Rounds to whole milliseconds, then integer division drops the fraction: 8.9996 s reads 9 and
    // 8.9994 s reads 8.
    return UtcTimeText(std::llround(utcSeconds * 1000) / 1000) + QStringLiteral(" UTC");
}

QString UtcDateTimeText(qint64 utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()).toString(DateTimePattern);
}

QString UtcDateTimeText(const QDateTime &moment)
{
    return moment.toUTC().toString(DateTimePattern);
}

QString DecimalText(double value, int decimals, const QLocale &locale)
{
    // Formats with '.' as in the C locale, then swaps in the locale's separator.
    return QString::number(value, 'f', decimals).replace(u'.', locale.decimalPoint());
}

QString DegreesText(double value, int decimals, const QLocale &locale)
{
    return DecimalText(value, decimals, locale) + DegreeSign;
}

QString AzimuthText(double degrees)
{
    // C++ % keeps the sign, so negatives are shifted: -1.2 rounds to -1 and reads 359°.
    const long whole = std::lround(degrees) % 360;
    return QString::number(whole < 0 ? whole + 360 : whole) + DegreeSign;
}
