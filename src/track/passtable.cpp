/*
 * Collects the passes of many satellites into one table ordered by AOS, skipping each satellite
 * whose mean motion is 0.
 */
#include "track/passtable.h"

#include <algorithm>

std::vector<PassRow> FindPassesOfAll(const std::vector<NamedElements> &satellites, const StationSite &site,
                                     UtcSeconds from, UtcSeconds to)
{
    std::vector<PassRow> rows;
    for (const NamedElements &satellite : satellites) {
        if (satellite.Elements.MeanMotion == 0)  // nothing to propagate
            continue;
        for (const Pass &pass : FindPasses(satellite.Elements, site, from, to))
            rows.push_back({pass, satellite.Name});
    }
    // The sort is stable, so rows with equal AOS and name keep the order of the input list.
    std::stable_sort(rows.begin(), rows.end(), [](const PassRow &a, const PassRow &b) {
        return a.Aos != b.Aos ? a.Aos < b.Aos : a.Satellite < b.Satellite;
    });
    return rows;
}
