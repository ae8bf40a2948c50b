#pragma once

#include "track/elements.h"

#include <optional>
#include <string>
#include <string_view>

// What choosing a satellite makes current.
struct ElementSelection {
    std::string SatName;  // Name without any blanks
    std::string NoradId;  // NoradNumber unchanged
    OrbitalElements CurrentElements;
};

// The first record whose Name equals `name` exactly (case-sensitive), or nothing. Records past the
// last one read have empty names, so an empty name selects an empty record (all elements zero).
std::optional<ElementSelection> SelectElementSet(const ElementTable &table, std::string_view name);
