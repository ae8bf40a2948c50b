#include "station/position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Unread = std::numeric_limits<double>::quiet_NaN();

TEST(ReadPosition, ReadsWhatOperatorsWrite)
{
    const struct {
        const char *text; // UTF-8
        PositionAxis axis;
        double expected;  // NaN: refused
    } cases[] = {
        {"52.52", PositionAxis::Latitude, 52.52},
        {"-33.87", PositionAxis::Latitude, -33.87},
        {"+7", PositionAxis::Latitude, 7},
        {"33.87S", PositionAxis::Latitude, -33.87},
        {"33.87s", PositionAxis::Latitude, -33.87},
        {"S33.87", PositionAxis::Latitude, -33.87},
        {"S 33.87", PositionAxis::Latitude, -33.87},
        {"33.87 South", PositionAxis::Latitude, -33.87},
        {"42.35N", PositionAxis::Latitude, 42.35},
        {"W 71.06", PositionAxis::Longitude, -71.06},
        {"71.06w", PositionAxis::Longitude, -71.06},
        {"13.4E", PositionAxis::Longitude, 13.4},
        {"52,52", PositionAxis::Latitude, 52.52},
        {"52.52 deg", PositionAxis::Latitude, 52.52},
        {"42°21'N", PositionAxis::Latitude, 42.35},
        {"42°21'36\"N", PositionAxis::Latitude, 42.36},
        {"42 21 36 N", PositionAxis::Latitude, 42.36},
        {"42 21.6", PositionAxis::Latitude, 42.36},
        {"71° 3.6' W", PositionAxis::Longitude, -71.06},
        {"90", PositionAxis::Latitude, 90},
        {"-180", PositionAxis::Longitude, -180},
        {"", PositionAxis::Latitude, Unread},
        {"abc", PositionAxis::Latitude, Unread},
        {"200", PositionAxis::Longitude, Unread},
        {"91", PositionAxis::Latitude, Unread},
        {"33.87W", PositionAxis::Latitude, Unread},
        {"N13.4", PositionAxis::Longitude, Unread},
        {"-33.87S", PositionAxis::Latitude, Unread},
        {"42 61", PositionAxis::Latitude, Unread},
        {"42.5 30", PositionAxis::Latitude, Unread},
        {"42'21°", PositionAxis::Latitude, Unread},
        {"35 m", PositionAxis::Latitude, Unread},
        {"1.2.3", PositionAxis::Latitude, Unread},
    };
    for (const auto &c : cases) {
        const PositionReading r = ReadPosition(QString::fromUtf8(c.text), c.axis);
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(r.degrees.has_value()) << c.text << " read as " << r.degrees.value_or(0);
            EXPECT_FALSE(r.problem.isEmpty()) << c.text;
        } else {
            ASSERT_TRUE(r.degrees.has_value()) << c.text << ": " << r.problem.toStdString();
            EXPECT_NEAR(*r.degrees, c.expected, 1e-9) << c.text;
        }
    }
}

// A degree sign in a conf.ini saved as UTF-8 arrives as two 8-bit characters.
TEST(ReadPosition, TakesADegreeSignSavedAsUtf8)
{
    const PositionReading r = ReadPosition(QString::fromLatin1("42\xC2\xB0" "21'N"), PositionAxis::Latitude);
    ASSERT_TRUE(r.degrees.has_value()) << r.problem.toStdString();
    EXPECT_NEAR(*r.degrees, 42.35, 1e-9);
}

TEST(PositionUploadText, KeepsPlainDecimalsAndSignsTheRest)
{
    const struct {
        const char *text;
        double degrees;
        const char *expected;
    } cases[] = {
        {"52.52", 52.52, "52.52"},
        {"-33.870", -33.87, "-33.870"},
        {"+7", 7, "+7"},
        {"33.87S", -33.87, "-33.87"},
        {"W 71.06", -71.06, "-71.06"},
        {"42°21'36\"N", 42.36, "42.36"},
        {"42 21 N", 42.35, "42.35"},
        {"0.0000001S", -0.0000001, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PositionUploadText(QString::fromUtf8(c.text), c.degrees), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
