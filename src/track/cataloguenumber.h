#pragma once

#include <optional>
#include <string>
#include <string_view>

// Satellite catalogue numbers. The element-line layout has five columns for them: five digits, or
// "alpha-5" (a letter for the two leading digits, I and O left out: A0000 is 100000, Z9999 is
// 339999); the mean-element messages carry the number itself, up to nine digits.

inline constexpr long MaxCatalogueNumber = 999'999'999;

// Columns 3-7 of an element line: five digits (leading blanks allowed) or alpha-5; nothing else.
std::optional<long> ReadElementLineNumber(std::string_view field);

// A catalogue number as written anywhere else (conf.ini keys, mean-element messages): 1 to 9
// digits, or alpha-5; from 1 to MaxCatalogueNumber.
std::optional<long> ReadCatalogueNumber(std::string_view text);

// The one text of a catalogue number the station uses everywhere (selection, uploads, team
// endpoints, status page): the decimal number, at least five digits wide as element lines have
// always shown it (07530, 25544, 100000).
std::string CatalogueNumberText(long number);
