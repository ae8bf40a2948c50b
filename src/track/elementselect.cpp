#include "track/elementselect.h"

#include <algorithm>

namespace {

ElementSelection SelectionOf(const ElementSet &set)
{
    ElementSelection selection;
    selection.SatName = set.Name;
    std::erase(selection.SatName, ' ');
    selection.NoradId = set.NoradNumber;
    OrbitalElements &e = selection.CurrentElements;
    e.Epoch = set.Epoch;
    e.Inclination = set.Inclination;
    e.RaanAtEpoch = set.RaanAtEpoch;
    e.Eccentricity = set.Eccentricity;
    e.ArgPerigeeAtEpoch = set.ArgPerigeeAtEpoch;
    e.MeanAnomalyAtEpoch = set.MeanAnomalyAtEpoch;
    e.MeanMotion = set.MeanMotion;
    e.MeanMotionDot = set.MeanMotionDot;
    e.RevAtEpoch = set.RevAtEpoch;
    return selection;
}

} // namespace

std::optional<ElementSelection> SelectElementSet(const ElementTable &table, std::string_view name)
{
    for (int number = 1; number <= ElementTable::Capacity; ++number) {
        if (table.Record(number).Name == name)
            return SelectionOf(table.Record(number));
    }
    return std::nullopt;
}
