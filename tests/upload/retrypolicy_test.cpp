#include "upload/retrypolicy.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

HttpAnswer Complete(int status)
{
    HttpAnswer answer;
    answer.state = HttpAnswer::State::Complete;
    answer.status = status;
    return answer;
}

const QDateTime Now = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), QTimeZone::utc());

TEST(RetryPolicy, OutcomeOfEachKindOfAnswer)
{
    EXPECT_EQ(OutcomeOf(HttpAnswer{}), DeliveryOutcome::Transient); // failed: no complete answer
    const struct {
        int status;
        DeliveryOutcome outcome;
    } cases[] = {{200, DeliveryOutcome::Delivered}, {201, DeliveryOutcome::Delivered},
                 {299, DeliveryOutcome::Delivered}, {429, DeliveryOutcome::Transient},
                 {500, DeliveryOutcome::Transient}, {503, DeliveryOutcome::Transient},
                 {599, DeliveryOutcome::Transient}, {400, DeliveryOutcome::Refused},
                 {404, DeliveryOutcome::Refused},   {413, DeliveryOutcome::Refused},
                 // A redirect the uploader did not follow: the address must change, nothing is given up.
                 {301, DeliveryOutcome::Moved},     {302, DeliveryOutcome::Moved},
                 {303, DeliveryOutcome::Moved},     {308, DeliveryOutcome::Moved}};
    for (const auto &c : cases)
        EXPECT_EQ(OutcomeOf(Complete(c.status)), c.outcome) << c.status;
}

TEST(RetryPolicy, PauseDoublesUpToFiveMinutesWithJitter)
{
    double r = 0.5; // no spread
    const RetryPolicy policy({}, [&r] { return r; });
    const struct {
        int failures;
        qint64 ms;
    } cases[] = {{1, 2000}, {2, 4000}, {3, 8000}, {8, 256000}, {9, 300000}, {40, 300000}};
    for (const auto &c : cases)
        EXPECT_EQ(policy.pauseMs(c.failures, {}, Now), c.ms) << c.failures;
    r = 0.0;
    EXPECT_EQ(policy.pauseMs(1, {}, Now), 1600);
    EXPECT_EQ(policy.pauseMs(40, {}, Now), 240000);
    r = 0.999999;
    EXPECT_EQ(policy.pauseMs(1, {}, Now), 2399);
    EXPECT_EQ(policy.pauseMs(40, {}, Now), 300000); // the spread never goes past the longest pause
}

TEST(RetryPolicy, RetryAfterIsHonouredInSecondsAndAsADate)
{
    const RetryPolicy policy({}, [] { return 0.5; });
    const struct {
        const char *value;
        qint64 ms;
    } cases[] = {{"120", 120000},
                 {" 0 ", 0},
                 {"Sun, 01 Mar 2026 12:00:30 GMT", 30000},
                 {"Sun, 01 Mar 2026 11:00:00 GMT", 0},         // a date gone by: at once
                 {"86400", BackoffSettings::DefaultRetryAfterCapMs}, // at most UPLOAD_RETRY_AFTER_MAX
                 {"900", 900000},
                 {"soon", 2000},                               // not understood: the back-off
                 {"-5", 2000}};
    for (const auto &c : cases)
        EXPECT_EQ(policy.pauseMs(1, QString::fromLatin1(c.value), Now), c.ms) << c.value;
}

} // namespace
