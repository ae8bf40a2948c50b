#pragma once

#include "track/elementcheck.h"
#include "track/elements.h"

#include <string>
#include <vector>

struct ElementReadResult {
    std::vector<std::string> Names;         // of the sets in the table, in record order
    std::vector<SkippedElementSet> Skipped; // sets that cannot be used, and names met again
    int SetsRead = 0;                       // records filled
    int FirstIgnoredLine = 0;               // the name line of the first usable set beyond the
                                            // table's capacity, which was ignored with the rest; 0: none
    int FirstIgnoredRecord = 0;             // the same for a mean-element message's record
};

// Fills `table` with the usable sets of a checked text, in their order, as far as it holds them.
ElementReadResult ReadElementSets(ElementCheckResult check, ElementTable &table);

// Fills `table` from the whole content of an element-set file in three-line form (a name line,
// then the "1 " and "2 " lines), as CheckElementSets sorts it: the usable sets in file order, a
// bad set skipped and the rest used, of two sets with one name the first.
ElementReadResult ReadElementSets(const std::string &content, ElementTable &table);
