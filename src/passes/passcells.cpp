#include "passes/passcells.h"

#include <QDateTime>
#include <QTimeZone>

QString ClockText(UtcSeconds t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("HH:mm:ss"));
}

QString PassStatusText(const Pass &pass, UtcSeconds now)
{
    if (pass.UpThroughout())
        return UpAllDay;
    return pass.Aos <= now && now <= pass.Los ? InProgress : QString();
}

QString AosText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return pass.UpAtStart ? QStringLiteral("before ") + PassTimeText(pass.Aos) : PassTimeText(pass.Aos);
}

QString LosText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return pass.UpAtEnd ? QStringLiteral("after ") + ClockText(pass.Los) : ClockText(pass.Los);
}

QString DurationText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return (pass.Partial() ? QStringLiteral("> ") : QString()) + PassDurationText(pass.Los - pass.Aos);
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
