/*
 * Finds a satellite by its exact name in the element table and turns its record into the current
 * selection.
 */
#include "track/elementselect.h"

#include <algorithm>

namespace {

ElementSelection SelectionOf(const ElementSet &set)
{
    ElementSelection selection;
    selection.SatName = set.Name;
    // Every blank is removed, so "NOAA 19" becomes "NOAA19".
    std::erase(selection.SatName, ' ');
    selection.NoradId = set.NoradNumber;
    selection.CurrentElements = set.Elements;
    return selection;
}

} // namespace

std::optional<ElementSelection> SelectElementSet(const ElementTable &table, std::string_view name)
{
    // Scans all Capacity records, empty ones included, and returns the first match.
    for (int number = 1; number <= ElementTable::Capacity; ++number) {
        if (table.Record(number).Name == name)
            return SelectionOf(table.Record(number));
    }
    return std::nullopt;
}
