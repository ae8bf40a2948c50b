#pragma once

#include "track/elements.h"

#include <optional>
#include <string>
#include <string_view>

// Why a set's element lines cannot be used, and which of the two (1 or 2) is at fault.
struct ElementLineFault {
    int line = 1;
    std::string reason;
};

// The checksum digit an element line should carry in its 69th column: the sum of its first 68
// digits, each '-' counting 1, modulo 10.
int ElementLineChecksum(std::string_view line);

// The fields of two element lines as they stand, unchecked: for files made to test an orbit model
// with sets that a station would refuse.
ElementSet ElementSetOfLines(std::string_view line1, std::string_view line2);

// Checks the two element lines of one set and reads them into `set` (Line1, Line2, NoradNumber,
// ElementNumber and the orbital elements). The lines must carry trailing blanks no more.
// Checked: 69 columns each, the checksum digit, the blanks between the fields, one catalogue
// number in both lines, every number the tracking reads complete in its columns, angles in range,
// a mean motion above 0 and at most 17 revolutions a day, and a perigee above the Earth's surface.
// Nothing when the set is usable; `set` is then filled.
std::optional<ElementLineFault> ReadElementLines(std::string_view line1, std::string_view line2, ElementSet &set);
