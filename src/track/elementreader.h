#pragma once

#include "track/elements.h"

#include <string>
#include <vector>

// Why reading an element-set file ended before its last line.
enum class ElementReadStop {
    None,
    ElementLineBeforeName,  // a "1 " or "2 " line with no name line above it
    TableFull,              // a name line beyond the table's capacity; the rest was ignored
    BadElementNumber,       // a first element line without a whole number in columns 66-68
};

struct ElementReadResult {
    bool FillList = false;           // clear the satellite list and fill it with Names
    std::vector<std::string> Names;  // in record order; empty unless FillList
    ElementReadStop Stop = ElementReadStop::None;
    int StopLine = 0;                // the file's line (from 1) where reading stopped
    int SetsRead = 0;                // name lines stored in the table
};

// Fills `table` from the whole content of an element-set file in three-line form (a name line,
// then the "1 " and "2 " lines). Element lines go to the record of the last name line above them.
// A full table still yields a list of the sets read; the other early stops yield none.
ElementReadResult ReadElementSets(const std::string &content, ElementTable &table);
