/*
 * Sums up, in one line, the frames that were held back or logged but not forwarded, naming only
 * the causes that counted.
 */
#include "station/framesheld.h"

#include <QStringList>

namespace {

// Joins "count cause" for each count above zero with commas: {3, "no satellite"} and {0, "below
// the horizon"} give "3 no satellite"; all zero gives an empty text.
QString Causes(std::initializer_list<std::pair<qint64, const char *>> causes)
{
    QStringList named;
    for (const auto &[count, cause] : causes) {
        if (count > 0)
            named.append(QStringLiteral("%1 %2").arg(count).arg(QLatin1String(cause)));
    }
    return named.join(QStringLiteral(", "));
}

} // namespace

QString FramesHeldText(const FramesHeld &held)
{
    QStringList parts;
    const QString back = Causes({{held.noSatellite, "no satellite"}, {held.belowHorizon, "below the horizon"}});
    if (!back.isEmpty())
        parts.append(QStringLiteral("held back: ") + back);
    const QString notSent = Causes({{held.uploadsOff, "uploads off"}, {held.noServer, "no SERVER"}, {held.noNorad, "no NORAD number"}});
    if (!notSent.isEmpty())
        parts.append(QStringLiteral("not forwarded: ") + notSent);
    // A group whose causes were all zero is left out, so no frames at all gives an empty text.
    return parts.join(QStringLiteral("; "));
}
