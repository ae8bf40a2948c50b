/*
 * Maps the two orbit models to their upper-case names and back; parsing trims, upper-cases and
 * compares the name against each model's name in turn.
 */
#include "track/trackmodel.h"

#include <algorithm>
#include <cctype>
#include <string>

const char *TrackModelName(TrackModel model)
{
    return model == TrackModel::Sgp4 ? "SGP4" : "PLAN13";
}

std::optional<TrackModel> TrackModelNamed(std::string_view name)
{
    // Only spaces are trimmed, so " sgp4 " gives Sgp4 while a tab around the name leaves it
    // unknown.
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const TrackModel model : {TrackModel::Plan13, TrackModel::Sgp4}) {
        if (upper == TrackModelName(model))
            return model;
    }
    return std::nullopt;
}
