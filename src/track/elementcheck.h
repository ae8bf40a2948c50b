#pragma once

#include <string>
#include <vector>

// One three-line element set whose element lines passed every check.
struct CheckedElementSet {
    std::string Name;  // trimmed name line
    std::string Line1;
    std::string Line2;
};

// Why a text offers no usable element sets.
enum class ElementCheckFault {
    None,
    Empty,            // nothing but blanks
    HtmlPage,         // a web page instead of element sets
    NoElementLines,   // text without element lines, such as an error message
    Truncated,        // the text ends inside a set or inside an element line
    NoValidSet,       // element lines, but not one complete set with correct checksums
};

struct ElementCheckResult {
    std::vector<CheckedElementSet> Valid;  // in text order; empty unless Fault is None
    int Rejected = 0;                      // sets skipped for a bad checksum or a broken layout
    ElementCheckFault Fault = ElementCheckFault::None;
};

// The checksum digit an element line should carry in its 69th column: the sum of its first 68
// digits, each '-' counting 1, modulo 10.
int ElementLineChecksum(const std::string &line);

// Sorts the text of a downloaded element-set file into complete three-line sets whose two element
// lines carry correct checksums and the same catalogue number. A text that was cut off is refused
// as a whole, since a cut transfer says nothing about the rest of it.
ElementCheckResult CheckElementSets(const std::string &text);
