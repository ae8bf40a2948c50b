#pragma once

#include "track/passsearch.h"

#include <string>
#include <vector>

// A satellite by the name it is listed under, with its elements.
struct NamedElements {
    std::string Name;
    OrbitalElements Elements;
};

// One row of a table of coming passes.
struct PassRow : Pass {
    std::string Satellite;

    UtcSeconds DurationSeconds() const { return Los - Aos; }
};

// The passes of every satellite between `from` and `to` (both included), sorted by AOS (then by
// name), each found as FindPasses finds it for one satellite. The antenna axis stays at rest.
std::vector<PassRow> FindPassesOfAll(const std::vector<NamedElements> &satellites, const StationSite &site,
                                     UtcSeconds from, UtcSeconds to);
