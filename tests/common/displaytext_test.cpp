/*
 * Checks that times show in UTC, that decimals and degrees round with the locale's separator, that
 * azimuths wrap into 0 to 359, and that retry pauses double up to a cap.
 */
#include "common/displaytext.h"
#include "common/retrypause.h"

#include <gtest/gtest.h>

#include <QTimeZone>

TEST(DisplayText, TimesAreUtcWhateverTheZoneOfTheMoment)
{
    constexpr qint64 t = 1663574709;  // 2022-09-19 08:05:09 UTC
    EXPECT_EQ(UtcTimeText(t), QStringLiteral("08:05:09"));
    EXPECT_EQ(UtcDateTimeText(t), QStringLiteral("2022-09-19 08:05:09"));
    // The same instant held in Berlin's zone still gives UTC text, and an invalid date-time gives
    // an empty string.
    const QDateTime inBerlin = QDateTime::fromSecsSinceEpoch(t, QTimeZone("Europe/Berlin"));
    EXPECT_EQ(UtcDateTimeText(inBerlin), QStringLiteral("2022-09-19 08:05:09"));
    EXPECT_EQ(UtcDateTimeText(QDateTime()), QString());
}

TEST(DisplayText, DegreesRoundWithTheLocalesSeparator)
{
    // One decimal by default, so 123.456 rounds to 123.5.
    EXPECT_EQ(DecimalText(123.456), QStringLiteral("123.5"));
    EXPECT_EQ(DegreesText(12.34), QStringLiteral("12.3\u00B0"));
    EXPECT_EQ(DegreesText(30, 0), QStringLiteral("30\u00B0"));
    EXPECT_EQ(DegreesText(51.23456, 2, QLocale(QLocale::German)), QStringLiteral("51,23\u00B0"));
    EXPECT_EQ(DecimalText(3.14159, 2, QLocale(QLocale::German)), QStringLiteral("3,14"));
}

TEST(DisplayText, AzimuthsAreWholeDegreesBelow360)
{
    // 359.6 rounds to 360, which wraps to 0, and -1 wraps to 359.
    const std::pair<double, const char *> cases[] = {{0, "0"},     {0.4, "0"},   {359.4, "359"}, {359.6, "0"},
                                                     {359.99, "0"}, {180.5, "181"}, {-0.3, "0"},  {-1, "359"},
                                                     {720.2, "0"}};
    for (const auto &[degrees, text] : cases)
        EXPECT_EQ(AzimuthText(degrees), QLatin1String(text) + QChar(0x00B0)) << degrees;
}

TEST(RetryPause, DoublesFromOneSecondUpToTheLongest)
{
    int pause = 0;
    QList<int> pauses;
    // From 0 the first pause is 1000. 16000 doubled is 32000, capped at 30000, and a second
    // argument sets the cap.
    for (int i = 0; i < 7; ++i)
        pauses << (pause = NextRetryPauseMs(pause));
    EXPECT_EQ(pauses, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_EQ(NextRetryPauseMs(2000, 2000), 2000);
}
