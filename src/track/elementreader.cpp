#include "track/elementreader.h"

ElementReadResult ReadElementSets(const std::string &content, ElementTable &table)
{
    ElementCheckResult check = CheckElementSets(content);
    ElementReadResult result;
    result.Skipped = std::move(check.Skipped);
    for (CheckedElementSet &checked : check.Valid) {
        if (result.SetsRead == ElementTable::Capacity) {
            result.FirstIgnoredLine = checked.Line;
            break;
        }
        result.Names.push_back(checked.Set.Name);
        table.Record(++result.SetsRead) = std::move(checked.Set);
    }
    return result;
}
