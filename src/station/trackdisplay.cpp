/*
 * Builds the three texts the tracking tick shows from a UTC instant, a track state and a locale: a
 * date-and-time line, a look-angle line with its bold flag and colour, and the element-set age.
 * The functions share no state. Degrees and decimals go through the shared text helpers, so the
 * locale's decimal separator is used throughout.
 */
#include "station/trackdisplay.h"

#include "common/displaytext.h"
#include "timeutil/datepattern.h"

#include <cmath>

namespace {

constexpr quint32 AboveHorizonColour = 0x006400;
constexpr quint32 BelowHorizonColour = 0x000000;
constexpr double MaxTleAgeDays = 60;

// Half-way values go to the even neighbour.
QString WholePercent(double value)
{
    // Worked numbers: 86.5 gives "86%" and 87.5 gives "88%". Format 'f' with 0 decimals prints the
    // whole number with no fraction.
    return QString::number(std::nearbyint(value), 'f', 0) + u'%';
}

QString Hemisphere(double value, QChar negative, QChar positive, const QLocale &locale)
{
    // The sign becomes a letter, so only the magnitude is printed. Zero is not negative and gets
    // the positive letter: a longitude of 0 ends in E.
    return DegreesText(std::fabs(value), 2, locale) + (value < 0 ? negative : positive);
}

} // namespace

QString DateLineText(const QDateTime &utc, const QLocale &locale)
{
    // The instant is converted first, so the pattern prints UTC fields whatever time spec the
    // caller passes; the " UTC" suffix depends on this.
    const QDateTime moment = utc.toUTC();
    return FormatDatePattern(QStringLiteral("dddd, yyyy mmmm dd"), moment, locale)
        + QStringLiteral("  ") + FormatDatePattern(QStringLiteral("hh:nn:ss"), moment, locale)
        + QStringLiteral(" UTC");
}

LookAngleLine LookAngleLineOf(const TrackState &track, const QLocale &locale)
{
    const QString separator = QStringLiteral(" | ");
    LookAngleLine look;
    // No track computed: no figure to show, and nothing above the horizon.
    if (!track.Computed) {
        look.text = QStringLiteral("Az: \u2013 | El: \u2013 | Sun: \u2013 | \u2013 | \u2013");
        look.colour = BelowHorizonColour;
        return look;
    }
    // Field order is fixed: azimuth, elevation, sunlit percentage, then longitude and latitude
    // with hemisphere letters.
    look.text = QStringLiteral("Az: ") + DegreesText(track.SatAzimuth, 1, locale) + separator
        + QStringLiteral("El: ") + DegreesText(track.SatElevation, 1, locale) + separator
        + QStringLiteral("Sun: ") + WholePercent(track.Illumination) + separator
        + Hemisphere(track.SubSatLon, u'W', u'E', locale) + separator
        + Hemisphere(track.SubSatLat, u'S', u'N', locale);
    // An elevation of exactly 0 counts as below the horizon, so it is shown plain and in the
    // below-horizon colour.
    const bool above = track.SatElevation > 0;
    look.bold = above;
    look.colour = above ? AboveHorizonColour : BelowHorizonColour;
    return look;
}

QString ElementAgeText(double tleAge, const QLocale &locale)
{
    // The test is strictly greater than, so an age of exactly 60 days still gets the numeric text.
    if (tleAge > MaxTleAgeDays)
        return QStringLiteral("TLE's are too old");
    return QStringLiteral("TLE's are ") + DecimalText(tleAge, 1, locale) + QStringLiteral(" days old");
}
