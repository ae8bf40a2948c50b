/*
 * Formats the texts of the passes table's cells, every time in UTC. Date, clock and duration texts
 * come from UtcSeconds; the pass cells go blank for what a pass lacks: a pass up throughout shows
 * only its status, and a pass already up at its start or still up at its end loses that azimuth
 * and gets "before" or "after".
 */
#include "window/passcells.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace {

QString UtcText(UtcSeconds t, const QString &pattern)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(pattern);
}

} // namespace

QString DateTimeText(UtcSeconds t)
{
    return UtcText(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ClockText(UtcSeconds t)
{
    return UtcText(t, QStringLiteral("HH:mm:ss"));
}

QString DurationText(UtcSeconds seconds)
{
    // Under an hour m:ss, e.g. 754 gives 12:34; otherwise h:mm:ss, e.g. 3725 gives 1:02:05.
    const auto two = [](UtcSeconds n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60), two(seconds % 60));
}

// Rounded first, so that 359.6 reads 0°, never 360°.
QString AzimuthText(double degrees)
{
    // Negative angles wrap: -10 rounds to -10, whose remainder -10 becomes 350.
    const long whole = std::lround(degrees) % 360;
    return QString::number(whole < 0 ? whole + 360 : whole) + QChar(0x00B0);
}

QString ElevationText(double degrees)
{
    return QString::number(degrees, 'f', 1) + QChar(0x00B0);
}

QString PassStatusText(const Pass &pass, UtcSeconds now)
{
    if (pass.UpThroughout())
        return UpAllDay;
    // In progress while now lies between Aos and Los, both ends included.
    return pass.Aos <= now && now <= pass.Los ? InProgress : QString();
}

QString AosText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return pass.UpAtStart ? QStringLiteral("before ") + DateTimeText(pass.Aos) : DateTimeText(pass.Aos);
}

QString LosText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return pass.UpAtEnd ? QStringLiteral("after ") + ClockText(pass.Los) : ClockText(pass.Los);
}

QString PassDurationText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    // Partial passes get "> " before their length.
    return (pass.Partial() ? QStringLiteral("> ") : QString()) + DurationText(pass.Los - pass.Aos);
}

QString MaxElevationTimeText(const Pass &pass)
{
    return pass.UpThroughout() ? QString() : ClockText(pass.MaxElevationTime);
}

QString AosAzimuthText(const Pass &pass)
{
    return pass.UpAtStart ? QString() : AzimuthText(pass.AosAzimuth);
}

QString LosAzimuthText(const Pass &pass)
{
    return pass.UpAtEnd ? QString() : AzimuthText(pass.LosAzimuth);
}
