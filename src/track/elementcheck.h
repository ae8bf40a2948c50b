#pragma once

#include "track/elementlines.h"
#include "track/ommfields.h"
#include "track/utcseconds.h"

#include <string>
#include <vector>

// The one check of element sets, shared by the file reader, the download refresh and
// tellwick-track: of texts in three-line form here, of mean-element messages once their reader
// (src/omm) has split them into records.

// A set in three-line form whose element lines passed every check, or a message record that did.
struct CheckedElementSet {
    ElementSet Set; // trimmed name, the lines (three-line form) and the fields read
    int Line = 0;   // the name line's number in the text, from 1; 0 for a record
    int Record = 0; // the record's number in the message, from 1; 0 for element lines
};

// A set that cannot be used, or a name met again.
struct SkippedElementSet {
    int Line = 0;       // the line at fault, from 1; 0 for a record
    std::string Name;   // empty for element lines without a name line
    std::string Reason;
    int Record = 0;     // the record at fault, from 1; 0 for element lines
};

// Why a text offers no usable element sets at all.
enum class ElementCheckFault {
    None,
    Empty,          // nothing but blanks
    HtmlPage,       // a web page instead of element sets
    NoElementLines, // text without element lines, such as an error message
    NoNameLines,    // element lines without a single name line: two-line form
    Truncated,      // the text ends inside a set or inside an element line
    NoValidSet,     // element lines or records, but not one usable set
    Malformed,      // a message that its reader cannot read (FaultDetail says why)
};

struct ElementCheckResult {
    std::vector<CheckedElementSet> Valid;   // in text order; of sets with one name only the first
    std::vector<SkippedElementSet> Skipped; // in text order; a repeated name once
    ElementCheckFault Fault = ElementCheckFault::None;
    std::string FaultDetail;                // for Malformed: where and what
};

// Sorts a text into sets: a name line, then the "1 " and "2 " element lines. A UTF-8 byte-order
// mark at the start is dropped; CR, LF and CR LF all end a line; blanks and tabs around a name are
// trimmed and trailing ones after an element line dropped. A bad set is skipped and the rest used;
// a pair of element lines without its name line is skipped alone.
ElementCheckResult CheckElementSets(const std::string &text);

// Checks the records of a mean-element message, in their order, as ReadOmmRecord reads them: a bad
// record is skipped (named by its number and OBJECT_NAME) and the rest used.
ElementCheckResult CheckOmmRecords(const std::vector<OmmRecord> &records);

// "line 12" or "record 3": where a set stands in its text.
std::string PlaceText(int line, int record);

// "line 12: \"ISS (ZARYA)\" skipped: checksum of ..." (or "record 3: ...") for the event log; the
// caller names the file.
std::string SkippedSetText(const SkippedElementSet &skipped);

// One event-log text for each set whose epoch lies more than a day after `now`, naming it and its
// place: such a set is used, but a clock or a source is wrong.
std::vector<std::string> FutureEpochTexts(const std::vector<CheckedElementSet> &sets, UtcSeconds now);
