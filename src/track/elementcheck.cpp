#include "track/elementcheck.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t ElementLineLength = 69;

std::string Trimmed(const std::string &s)
{
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(s.begin(), s.end(), notBlank);
    const auto last = std::find_if(s.rbegin(), s.rend(), notBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::vector<std::string> NonBlankLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Element lines end at column 69; trailing blanks and carriage returns are transport.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!Trimmed(line).empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsElementLine(const std::string &line, char kind)
{
    return line.size() >= 2 && line[0] == kind && line[1] == ' ';
}

bool IsAnyElementLine(const std::string &line)
{
    return IsElementLine(line, '1') || IsElementLine(line, '2');
}

bool LooksLikeHtml(const std::string &text)
{
    std::string head = Trimmed(text.substr(0, 512));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("<!doctype", 0) == 0 || head.rfind("<html", 0) == 0 || head.rfind("<?xml", 0) == 0
           || head.find("<html") != std::string::npos || head.find("<body") != std::string::npos;
}

bool HasCorrectChecksum(const std::string &line)
{
    return line.size() == ElementLineLength && std::isdigit(static_cast<unsigned char>(line[68]))
           && line[68] - '0' == ElementLineChecksum(line);
}

bool IsValidSet(const std::string &line1, const std::string &line2)
{
    return HasCorrectChecksum(line1) && HasCorrectChecksum(line2)
           && line1.compare(2, 5, line2, 2, 5) == 0;
}

// The last set lacks lines, or its last element line was cut short.
bool EndsInsideSet(const std::vector<std::string> &lines)
{
    if (IsAnyElementLine(lines.back()) && lines.back().size() < ElementLineLength)
        return true;
    const auto lastName = std::find_if_not(lines.rbegin(), lines.rend(), IsAnyElementLine);
    return lastName != lines.rend() && lastName - lines.rbegin() < 2;
}

} // namespace

int ElementLineChecksum(const std::string &line)
{
    int sum = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(line.size(), ElementLineLength - 1); ++i) {
        if (std::isdigit(static_cast<unsigned char>(line[i])))
            sum += line[i] - '0';
        else if (line[i] == '-')
            sum += 1;
    }
    return sum % 10;
}

ElementCheckResult CheckElementSets(const std::string &text)
{
    ElementCheckResult result;
    const std::vector<std::string> lines = NonBlankLines(text);
    if (lines.empty()) {
        result.Fault = ElementCheckFault::Empty;
        return result;
    }
    if (LooksLikeHtml(text)) {
        result.Fault = ElementCheckFault::HtmlPage;
        return result;
    }
    if (std::none_of(lines.begin(), lines.end(), IsAnyElementLine)) {
        result.Fault = ElementCheckFault::NoElementLines;
        return result;
    }
    if (EndsInsideSet(lines)) {
        result.Fault = ElementCheckFault::Truncated;
        return result;
    }
    std::size_t i = 0;
    while (i < lines.size()) {
        const bool atName = !IsAnyElementLine(lines[i]);
        // Every name line up to the last has two more lines after it (checked above).
        if (atName && IsElementLine(lines[i + 1], '1') && IsElementLine(lines[i + 2], '2')
            && IsValidSet(lines[i + 1], lines[i + 2])) {
            result.Valid.push_back({Trimmed(lines[i]), lines[i + 1], lines[i + 2]});
            i += 3;
            continue;
        }
        // A broken set, or element lines without a name line: go on at the next name line.
        ++result.Rejected;
        ++i;
        while (i < lines.size() && IsAnyElementLine(lines[i]))
            ++i;
    }
    if (result.Valid.empty())
        result.Fault = ElementCheckFault::NoValidSet;
    return result;
}
