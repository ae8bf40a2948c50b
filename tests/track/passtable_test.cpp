// The table of coming passes of several satellites.
#include "track/passtable.h"
#include "samplesets.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr UtcSeconds From = 1663574709;  // 2022-09-19 08:05:09 UTC

TEST(FindPassesOfAll, EverySatellitesPassesSortedByAos)
{
    OrbitalElements other = IssElements();
    other.RaanAtEpoch += 40;  // a plane whose passes fall between and across the first one's
    other.MeanMotion = 14.2;
    // NONE, with default elements, gives no rows, so the row count must be ONE's passes plus
    // TWO's.
    const std::vector<NamedElements> satellites = {
        {"ONE", IssElements()}, {"NONE", OrbitalElements{}}, {"TWO", other}};

    const std::vector<PassRow> rows = FindPassesOfAll(satellites, Munich, From, From + 86400);

    std::map<std::string, std::vector<Pass>> expected = {
        {"ONE", FindPasses(IssElements(), Munich, From, From + 86400)},
        {"TWO", FindPasses(other, Munich, From, From + 86400)}};
    ASSERT_GT(expected["ONE"].size(), 2u);
    ASSERT_GT(expected["TWO"].size(), 2u);
    ASSERT_EQ(rows.size(), expected["ONE"].size() + expected["TWO"].size());
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // Equal Aos values from two satellites are allowed; only a decrease fails.
            EXPECT_LE(rows[i - 1].Aos, rows[i].Aos);
        }
        // `seen` counts the rows met so far for each satellite, so each satellite's rows must come
        // in the same order as its own FindPasses list; a row with an unknown name or one pass too
        // many makes `at` throw.
        const Pass &want = expected.at(rows[i].Satellite).at(seen[rows[i].Satellite]++);
        EXPECT_EQ(rows[i].Aos, want.Aos);
        EXPECT_EQ(rows[i].Los, want.Los);
        EXPECT_EQ(rows[i].MaxElevationTime, want.MaxElevationTime);
        EXPECT_EQ(rows[i].DurationSeconds(), want.Los - want.Aos);
    }
}

} // namespace
