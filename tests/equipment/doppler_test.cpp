/*
 * Table tests for the Doppler helpers: the dial to hear and to send on for a range rate, when a
 * changed dial is worth sending, and how a dial read back from the radio moves the kept offset.
 * Each row's inputs are streamed into its failure message.
 */
#include "equipment/doppler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Doppler, DialsForApproachingAndRecedingSatellites)
{
    struct Row {
        double hz;
        double rangeRate;
        double downlink;
        double uplink;
    };
    // The rows fit a first-order shift with the range rate in km/s: 437e6 × 7 / 299792.458 ≈
    // 10,203.73 Hz is added to the downlink and taken off the uplink when the range shrinks, and
    // the other way round when it grows.
    const Row rows[] = {
        {437e6, 0, 437e6, 437e6},
        {437e6, -7, 437'010'203.73, 436'989'796.27},   // approaching: heard higher, sent lower
        {437e6, 7, 436'989'796.27, 437'010'203.73},
        {145.8e6, -7.5, 145'803'647.52, 145'796'352.48},
        {10'489'550'000.0, 0.003, 10'489'549'895.03, 10'489'550'104.97},
    };
    for (const Row &r : rows) {
        EXPECT_NEAR(DownlinkDial(r.hz, r.rangeRate), r.downlink, 0.01) << r.hz << ' ' << r.rangeRate;
        EXPECT_NEAR(UplinkDial(r.hz, r.rangeRate), r.uplink, 0.01) << r.hz << ' ' << r.rangeRate;
    }
}

TEST(Doppler, ChangeGoesOutAtTheStepAndOncePerPeriod)
{
    struct Row {
        std::optional<qint64> last;
        qint64 next;
        qint64 step;
        double since;
        double period;
        bool due;
    };
    // A change is due when nothing was sent yet. Otherwise it must reach the step, either way, and
    // the time since must be about the period: 0.99 of a period passes and 0.5 does not. A change
    // under the step never goes out, even after 60 s.
    const Row rows[] = {
        {std::nullopt, 437'000'000, 10, 0, 1, true},  // the first one always
        {437'000'000, 437'000'009, 10, 5, 1, false},  // below the step
        {437'000'000, 437'000'010, 10, 5, 1, true},
        {437'000'000, 436'999'990, 10, 5, 1, true},   // either way
        {437'000'000, 437'000'500, 10, 0.5, 1, false}, // within the period
        {437'000'000, 437'000'500, 10, 0.99, 1, true}, // a timer a little early
        {437'000'000, 437'000'500, 10, 4.99, 5, true},
        {437'000'000, 437'000'500, 1000, 60, 5, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DialChangeDue(r.last, r.next, r.step, r.since, r.period), r.due) << r.next << ' ' << r.since;
}

TEST(Doppler, OperatorTurnOfTheDialIsKept)
{
    struct Row {
        qint64 offset;
        std::optional<qint64> set;
        qint64 read;
        qint64 step;
        qint64 newOffset;
    };
    // The offset moves by read minus set once that reaches the step: 500 + (437,000,200 −
    // 437,000,500) = 200. A 5 Hz difference under a 10 Hz step leaves it as it was.
    const Row rows[] = {
        {0, 437'000'000, 437'000'000, 10, 0},
        {0, 437'000'000, 437'000'005, 10, 0},      // the radio's own rounding
        {0, 437'000'000, 437'000'500, 10, 500},    // the operator turned it up
        {500, 437'000'500, 437'000'200, 10, 200},  // and down again
        {0, std::nullopt, 145'000'000, 10, 0},     // nothing set yet: the dial is the radio's
    };
    for (const Row &r : rows)
        EXPECT_EQ(DialOffsetAfterReading(r.offset, r.set, r.read, r.step), r.newOffset) << r.read;
}

} // namespace
