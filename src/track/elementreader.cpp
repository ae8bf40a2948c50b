#include "track/elementreader.h"

#include "track/elementfields.h"

#include <string_view>

namespace {

bool StartsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string NameOf(std::string_view line)
{
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find_last_not_of(' ');
    std::string name(line.substr(first, last - first + 1));
    std::erase(name, '\r');
    return name;
}

// False when the element number is not a whole number, which ends the reading.
bool ReadFirstLine(std::string_view line, ElementSet &set)
{
    set.Line1 = line;
    set.NoradNumber = Columns(line, 3, 7);
    set.Elements.Epoch = ReadDecimal(Columns(line, 19, 33));
    set.Elements.MeanMotionDot = ReadDecimal(Columns(line, 34, 43));
    const auto number = ReadWholeNumber(Columns(line, 66, 68));
    if (!number)
        return false;
    set.ElementNumber = static_cast<short>(*number);
    return true;
}

void ReadSecondLine(std::string_view line, ElementSet &set)
{
    set.Line2 = line;
    set.Elements.Inclination = ReadDecimal(Columns(line, 9, 16));
    set.Elements.RaanAtEpoch = ReadDecimal(Columns(line, 18, 25));
    set.Elements.Eccentricity = ReadDecimal("0." + std::string(Columns(line, 27, 33)));
    set.Elements.ArgPerigeeAtEpoch = ReadDecimal(Columns(line, 35, 42));
    set.Elements.MeanAnomalyAtEpoch = ReadDecimal(Columns(line, 44, 51));
    set.Elements.MeanMotion = ReadDecimal(Columns(line, 53, 63));
    set.Elements.RevAtEpoch = ReadDecimal(Columns(line, 64, 68));
}

// The file's lines, split at line feeds with the carriage return of each CR LF pair removed; the
// last line counts even without a line break. Runs of empty lines need no collapsing: empty lines
// are skipped, and keeping them keeps the line numbers those of the file.
std::vector<std::string_view> LinesOf(std::string_view content)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t lf = content.find('\n'); lf != std::string_view::npos;
         lf = content.find('\n', start)) {
        std::string_view line = content.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = lf + 1;
    }
    lines.push_back(content.substr(start));
    return lines;
}

ElementReadResult Stopped(ElementReadStop stop, int line, int setsRead)
{
    ElementReadResult result;
    result.Stop = stop;
    result.StopLine = line;
    result.SetsRead = setsRead;
    return result;
}

ElementReadResult Listed(const ElementTable &table, int setsRead)
{
    ElementReadResult result;
    result.FillList = true;
    result.SetsRead = setsRead;
    for (int number = 1; number <= setsRead; ++number)
        result.Names.push_back(table.Record(number).Name);
    return result;
}

} // namespace

ElementReadResult ReadElementSets(const std::string &content, ElementTable &table)
{
    const std::vector<std::string_view> lines = LinesOf(content);
    int record = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        const bool first = StartsWith(line, "1 ");
        if ((first || StartsWith(line, "2 ")) && record == 0)
            return Stopped(ElementReadStop::ElementLineBeforeName, lineNumber, record);
        if (first) {
            if (!ReadFirstLine(line, table.Record(record)))
                return Stopped(ElementReadStop::BadElementNumber, lineNumber, record);
        } else if (StartsWith(line, "2 ")) {
            ReadSecondLine(line, table.Record(record));
        } else if (!IsBlank(line)) {
            if (record == ElementTable::Capacity) {
                ElementReadResult full = Listed(table, record);
                full.Stop = ElementReadStop::TableFull;
                full.StopLine = lineNumber;
                return full;
            }
            table.Record(++record).Name = NameOf(line);
        }
    }
    return Listed(table, record);
}
