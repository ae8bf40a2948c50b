#pragma once

#include "track/elementlines.h"

#include <string>
#include <vector>

// The one check of element-set texts, shared by the file reader, the download refresh and
// tellwick-track.

// A set in three-line form whose element lines passed every check.
struct CheckedElementSet {
    ElementSet Set; // trimmed name, both lines and the fields read from them
    int Line = 0;   // the name line's number in the text, from 1
};

// A set that cannot be used, or a name met again.
struct SkippedElementSet {
    int Line = 0;       // the line at fault, from 1
    std::string Name;   // empty for element lines without a name line
    std::string Reason;
};

// Why a text offers no usable element sets at all.
enum class ElementCheckFault {
    None,
    Empty,          // nothing but blanks
    HtmlPage,       // a web page instead of element sets
    NoElementLines, // text without element lines, such as an error message
    Truncated,      // the text ends inside a set or inside an element line
    NoValidSet,     // element lines, but not one usable set
};

struct ElementCheckResult {
    std::vector<CheckedElementSet> Valid;   // in text order; of sets with one name only the first
    std::vector<SkippedElementSet> Skipped; // in text order; a repeated name once
    ElementCheckFault Fault = ElementCheckFault::None;
};

// Sorts a text into sets: a name line, then the "1 " and "2 " element lines. A UTF-8 byte-order
// mark at the start is dropped; CR, LF and CR LF all end a line; blanks and tabs around a name are
// trimmed and trailing ones after an element line dropped. A bad set is skipped and the rest used.
ElementCheckResult CheckElementSets(const std::string &text);

// "line 12: \"ISS (ZARYA)\" skipped: checksum of ..." for the event log; the caller names the file.
std::string SkippedSetText(const SkippedElementSet &skipped);
