/*
 * Copies the checked sets into the fixed table in their order and passes the skipped list on; the
 * text overload checks the content first.
 */
#include "track/elementreader.h"

ElementReadResult ReadElementSets(ElementCheckResult check, ElementTable &table)
{
    ElementReadResult result;
    result.Skipped = std::move(check.Skipped);
    for (CheckedElementSet &checked : check.Valid) {
        // Records count from 1, so the table is full after Capacity sets. The first set beyond is
        // noted by its place and the rest are dropped.
        if (result.SetsRead == ElementTable::Capacity) {
            result.FirstIgnoredLine = checked.Line;
            result.FirstIgnoredRecord = checked.Record;
            break;
        }
        result.Names.push_back(checked.Set.Name);
        table.Record(++result.SetsRead) = std::move(checked.Set);
    }
    return result;
}

ElementReadResult ReadElementSets(const std::string &content, ElementTable &table)
{
    return ReadElementSets(CheckElementSets(content), table);
}
