/*
 * Formats a found pass into table cells. A pass up over the whole search range shows no times and
 * no duration. A pass cut at an edge of the range marks that edge with "before" or "after" and its
 * duration with "> ".
 */
#include "passes/passcells.h"

QString PassStatusText(const Pass &pass, UtcSeconds now)
{
    if (pass.UpThroughout())
        return UpAllDay;
    // Both ends are inclusive, so a pass is in progress at its AOS second and at its LOS second.
    return pass.Aos <= now && now <= pass.Los ? InProgress : QString();
}

QString AosText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return pass.UpAtStart ? QStringLiteral("before ") + UtcDateTimeText(pass.Aos) : UtcDateTimeText(pass.Aos);
}

QString LosText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return pass.UpAtEnd ? QStringLiteral("after ") + UtcTimeText(pass.Los) : UtcTimeText(pass.Los);
}

QString DurationText(const Pass &pass)
{
    if (pass.UpThroughout())
        return {};
    return (pass.Partial() ? QStringLiteral("> ") : QString()) + PassDurationText(pass.Los - pass.Aos);
}

QString MaxElevationTimeText(const Pass &pass)
{
    return pass.UpThroughout() ? QString() : UtcTimeText(pass.MaxElevationTime);
}

QString AosAzimuthText(const Pass &pass)
{
    // The azimuth at a range edge is not where the satellite rose, so it is left blank;
    // LosAzimuthText does the same for the end.
    return pass.UpAtStart ? QString() : AzimuthText(pass.AosAzimuth);
}

QString LosAzimuthText(const Pass &pass)
{
    return pass.UpAtEnd ? QString() : AzimuthText(pass.LosAzimuth);
}
