// When element sets are fetched again, and when their age is worth a warning.
#include "tle/refreshschedule.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// The fixed UTC moment every case measures from.
const QDateTime Now(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());

struct StartCase {
    const char *what;
    QDateTime fileTime;
    QDateTime firstDue;
};

TEST(RefreshSchedule, FirstRefreshFollowsTheFileAge)
{
    const StartCase cases[] = {
        {"no file", QDateTime(), Now},
        {"older than the interval", Now.addSecs(-13 * 3600), Now.addSecs(-3600)},
        {"fresh", Now.addSecs(-2 * 3600), Now.addSecs(10 * 3600)},
        {"dated in the future", Now.addDays(30), Now.addSecs(12 * 3600)},
    };
    for (const StartCase &c : cases) {
        RefreshSchedule schedule(12);
        schedule.begin(Now, c.fileTime);
        EXPECT_EQ(schedule.nextDue(), c.firstDue) << c.what;
        // isDue agrees with nextDue compared against Now.
        EXPECT_EQ(schedule.isDue(Now), c.firstDue <= Now) << c.what;
    }
}

TEST(RefreshSchedule, OneIntervalAfterEachAttempt)
{
    // The interval is in hours and may be fractional: 1.5 h is 5400 s after the attempt.
    RefreshSchedule schedule(1.5);
    schedule.begin(Now, QDateTime());
    schedule.attempted(Now);
    // One second short of 5400 s is not due; 5400 s exactly is.
    EXPECT_FALSE(schedule.isDue(Now.addSecs(5399)));
    EXPECT_TRUE(schedule.isDue(Now.addSecs(5400)));
}

TEST(ElementAgeWatch, WarnsOnceAUtcDayWhenOlderThanSevenDays)
{
    ElementAgeWatch watch;
    // Exactly 7 days gives no warning; only more than seven does.
    EXPECT_FALSE(watch.check(7.0, Now));
    const std::optional<QString> line = watch.check(7.25, Now);
    ASSERT_TRUE(line);
    // 7.25 days show with one decimal, as 7.3.
    EXPECT_TRUE(line->startsWith(QStringLiteral("warning: the element sets are 7.3 days old"))) << line->toStdString();
    // Now is 10:00, so 13 h 59 min later is still the same UTC day and brings no second warning.
    EXPECT_FALSE(watch.check(7.5, Now.addSecs(13 * 3600 + 59 * 60)));  // 23:59 the same day
    EXPECT_TRUE(watch.check(8.0, Now.addSecs(14 * 3600)));              // 00:00 the next day
}

} // namespace
