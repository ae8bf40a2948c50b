#pragma once

#include <optional>
#include <string_view>

// The orbit model everything that tracks works with: Plan 13 (the program's own from the start)
// or SGP4/SDP4, the model the published element sets are made for.
enum class TrackModel { Plan13, Sgp4 };

// "PLAN13" or "SGP4", as conf.ini and the status texts write it.
const char *TrackModelName(TrackModel model);

// The model of a name in any letter case, blanks around it allowed; nothing for another name.
std::optional<TrackModel> TrackModelNamed(std::string_view name);
