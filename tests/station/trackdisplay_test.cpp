// Tracking label texts: exact wording, rounding, hemispheres, colours and the locale's names and
// decimal separator.
#include "station/trackdisplay.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Fixed locales, so names and decimal separators do not depend on the machine.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

QDateTime Utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// A computed track with the five figures the labels show; the other fields keep their defaults.
TrackState Track(double az, double el, double sun, double lon, double lat)
{
    TrackState t;
    t.Computed = true;
    t.SatAzimuth = az;
    t.SatElevation = el;
    t.Illumination = sun;
    t.SubSatLon = lon;
    t.SubSatLat = lat;
    return t;
}

TEST(DateLineText, WeekdayDateAndTimeOfOneInstant)
{
    struct Case {
        QDateTime moment;
        QLocale locale;
        const char *expected;
    };
    const Case cases[] = {
        {Utc(2022, 9, 19, 8, 5, 9), English, "Monday, 2022 September 19  08:05:09 UTC"},
        {Utc(2022, 12, 31, 23, 59, 59), English, "Saturday, 2022 December 31  23:59:59 UTC"},
        {Utc(2023, 1, 1, 0, 0, 0), English, "Sunday, 2023 January 01  00:00:00 UTC"},
        {Utc(2022, 9, 19, 8, 5, 9), German, "Montag, 2022 September 19  08:05:09 UTC"},
        // A moment given in another zone is shown in UTC.
        {QDateTime(QDate(2022, 9, 20), QTime(1, 30), QTimeZone(7200)), English,
         "Monday, 2022 September 19  23:30:00 UTC"},
    };
    // The last row is two hours ahead of UTC: its 01:30 becomes 23:30 of the day before, and the
    // weekday moves back with it.
    for (const Case &c : cases)
        EXPECT_EQ(DateLineText(c.moment, c.locale), QString::fromUtf8(c.expected));
}

TEST(LookAngleLineOf, TextWeightAndColour)
{
    struct Case {
        TrackState track;
        const char *text;
        bool bold;
        quint32 colour;
    };
    const Case cases[] = {
        // Nothing computed (an empty element-set file): no figures, not 0.0.
        {TrackState{}, "Az: – | El: – | Sun: – | – | –", false, 0x000000},
        // On the horizon is not above it.
        {Track(123.44, 0, 87.4, 12.344, 51.226), "Az: 123.4° | El: 0.0° | Sun: 87% | 12.34°E | 51.23°N",
         false, 0x000000},
        {Track(123.46, 0.2, 87.6, 12.346, 51.234), "Az: 123.5° | El: 0.2° | Sun: 88% | 12.35°E | 51.23°N",
         true, 0x006400},
        {Track(0, -12.34, 100, -10.5, 0.0), "Az: 0.0° | El: -12.3° | Sun: 100% | 10.50°W | 0.00°N",
         false, 0x000000},
        {Track(359.94, 45, 50, 180, -45.0301), "Az: 359.9° | El: 45.0° | Sun: 50% | 180.00°E | 45.03°S",
         true, 0x006400},
        // A half goes to the even neighbour.
        {Track(0, 1, 86.5, 0, 0), "Az: 0.0° | El: 1.0° | Sun: 86% | 0.00°E | 0.00°N", true, 0x006400},
        {Track(0, 1, 87.5, 0, 0), "Az: 0.0° | El: 1.0° | Sun: 88% | 0.00°E | 0.00°N", true, 0x006400},
        {Track(0, 1, 0.5, 0, 0), "Az: 0.0° | El: 1.0° | Sun: 0% | 0.00°E | 0.00°N", true, 0x006400},
    };
    // The rows show the rules: azimuth and elevation to one decimal; the sun as a whole percent
    // with halves going to the even neighbour (86.5 to 86, 87.5 to 88); longitude and latitude to
    // two decimals, with the sign turned into E, W, N or S and 0 counted as east and north. Only
    // an elevation above 0 makes the line bold and dark green, 0x006400.
    for (const Case &c : cases) {
        const LookAngleLine look = LookAngleLineOf(c.track, English);
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
        EXPECT_EQ(look.bold, c.bold) << c.text;
        EXPECT_EQ(look.colour, c.colour) << c.text;
    }
}

TEST(LookAngleLineOf, LocaleDecimalSeparator)
{
    // German uses the comma in every figure; the whole sun percentage has none to change.
    EXPECT_EQ(LookAngleLineOf(Track(123.44, 12.3, 87, -10.5, 51.226), German).text,
              QString::fromUtf8("Az: 123,4° | El: 12,3° | Sun: 87% | 10,50°W | 51,23°N"));
}

TEST(ElementAgeText, AgeOrTooOld)
{
    struct Case {
        double age;
        QLocale locale;
        const char *expected;
    };
    const Case cases[] = {
        {60.0, English, "TLE's are 60.0 days old"},
        // The limit is on the unrounded age.
        {60.04, English, "TLE's are too old"},
        {-0.5, English, "TLE's are -0.5 days old"},
        {3.2, English, "TLE's are 3.2 days old"},
        {3.0, English, "TLE's are 3.0 days old"},
        {3.2, German, "TLE's are 3,2 days old"},
        // An empty element set's epoch reads as 1999-12-31.
        {8394.5, English, "TLE's are too old"},
    };
    // The rows show that the age is written with one decimal, 3.0 included, in the locale's
    // separator. A negative age, an epoch ahead of the clock, is shown as it is, and 60.04 is past
    // the limit though it rounds to 60.0.
    for (const Case &c : cases)
        EXPECT_EQ(ElementAgeText(c.age, c.locale), QString::fromUtf8(c.expected)) << c.age;
}

} // namespace
