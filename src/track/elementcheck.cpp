/*
 * Sorts an element-set text, or a list of mean-element records, into usable sets and skipped ones,
 * giving the line or record of each, and names one fault for the whole answer. Text is split into
 * numbered non-blank lines and grouped into a name line with its element lines; each group is
 * judged, and its lines are read by ReadElementLines. ValidSets serves both paths: it keeps the
 * first set of each name and reports a later one once as skipped. The fault is chosen after all
 * groups are judged, so skipped sets are listed even when the answer as a whole fails.
 */
#include "track/elementcheck.h"

#include "track/timebase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t ElementLineLength = 69;

struct TextLine {
    std::string_view text; // without the line end and trailing blanks and tabs
    int number = 0;        // from 1
};

bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimmedEnd(std::string_view s)
{
    while (!s.empty() && IsBlankOrTab(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlankOrTab(s.front()))
        s.remove_prefix(1);
    return TrimmedEnd(s);
}

// The lines that hold more than blanks and tabs, numbered as the file's lines.
std::vector<TextLine> NonBlankLines(std::string_view text)
{
    // A UTF-8 byte order mark at the very start is dropped, so the first line is judged by its own
    // characters.
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (int number = 1;; ++number) {
        // Line ends may be CR, LF or CR LF; a CR LF pair counts as one end, so the numbers match
        // the file's lines.
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = TrimmedEnd(text.substr(start, end - start));
        if (!Trimmed(line).empty())
            lines.push_back({line, number});
        if (end == text.size())
            break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

bool IsElementLine(std::string_view line)
{
    return line.size() >= 2 && (line[0] == '1' || line[0] == '2') && line[1] == ' ';
}

bool LooksLikeHtml(std::string_view text)
{
    // Only the first 512 bytes, lower-cased and trimmed, are searched, so a tag deeper in the text
    // is not seen.
    std::string head(Trimmed(text.substr(0, 512)));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.starts_with("<!doctype") || head.starts_with("<html") || head.starts_with("<?xml")
           || head.find("<html") != std::string::npos || head.find("<body") != std::string::npos;
}

// A name line and the element lines below it, or element lines without a name line.
struct Group {
    const TextLine *name = nullptr;
    std::span<const TextLine> elements;
};

// Why the group is no usable set (with `set` filled when it is one).
std::optional<SkippedElementSet> Judge(const Group &g, ElementSet &set)
{
    const auto skipped = [&g](int line, std::string reason) {
        // Each skip carries the trimmed name line when there is one, and otherwise an empty name.
        return SkippedElementSet{line, g.name ? std::string(Trimmed(g.name->text)) : std::string(), std::move(reason)};
    };
    // The order decides the reported line: the element count is checked before the leading digits,
    // so a name followed by a lone "2 " line is reported as a missing first line at that "2 "
    // line.
    if (!g.name)
        return skipped(g.elements[0].number, "element lines without a name line above them");
    if (g.elements.empty())
        return skipped(g.name->number, "no element lines follow the name");
    if (g.elements.size() > 2)
        return skipped(g.elements[2].number, "more than two element lines");
    if (g.elements[0].text[0] != '1')
        return skipped(g.elements[0].number, "the first element line is missing");
    if (g.elements.size() < 2)
        return skipped(g.elements[0].number, "the second element line is missing");
    if (g.elements[1].text[0] != '2')
        return skipped(g.elements[1].number, "the second element line is missing");
    set.Name = Trimmed(g.name->text);
    // The fault's line is 1 or 2 within the pair and is mapped back to the file's line number
    // through the group.
    if (const auto fault = ReadElementLines(g.elements[0].text, g.elements[1].text, set))
        return skipped(g.elements[fault->line - 1].number, fault->reason);
    return std::nullopt;
}

// A group ends where a name line begins, and after a "1 " line followed by a "2 " line: element lines
// beyond a whole pair belong to a set whose name line is missing, not to the set above.
std::vector<Group> GroupsOf(const std::vector<TextLine> &lines)
{
    std::vector<Group> groups;
    std::size_t i = 0;
    while (i < lines.size()) {
        Group g;
        // A non-element line is always taken as a name; a name directly followed by another name
        // forms a group with no element lines.
        if (!IsElementLine(lines[i].text))
            g.name = &lines[i++];
        const std::size_t first = i;
        while (i < lines.size() && IsElementLine(lines[i].text)) {
            // A pair closes only when exactly one line comes before it and that line starts with
            // 1: "1","2","2" makes a pair and one nameless group, while "2","1","2" stays one
            // group of three.
            const bool wholePair = i - first == 1 && lines[first].text[0] == '1' && lines[i].text[0] == '2';
            ++i;
            if (wholePair)
                break;
        }
        g.elements = std::span<const TextLine>(lines.data() + first, i - first);
        groups.push_back(g);
    }
    return groups;
}

// The usable sets in text order; of sets with one name the first, a second one told once.
class ValidSets {
public:
    explicit ValidSets(ElementCheckResult &result) : result_(result) {}

    void Add(ElementSet &&set, int line, int record)
    {
        // emplace leaves the map untouched for a known name and returns the entry of the first
        // set, whose place is quoted in the skip.
        const auto [first, isNew] = firstPlaceOf_.emplace(set.Name, PlaceText(line, record));
        if (isNew) {
            result_.Valid.push_back({std::move(set), line, record});
        } else if (toldTwice_.insert(set.Name).second) {
            result_.Skipped.push_back(
                {line, set.Name, "a second set of this name; the first (" + first->second + ") is used", record});
        }
    }

private:
    ElementCheckResult &result_;
    std::map<std::string, std::string> firstPlaceOf_; // name -> place of its set in use
    std::set<std::string> toldTwice_;
};

// The last set lacks lines, or its last element line was cut short.
bool EndsInsideSet(const std::vector<Group> &groups)
{
    const Group &last = groups.back();
    // Trailing blanks are already stripped, so a last element line under 69 characters counts as
    // cut short, as does a named last group with fewer than two element lines.
    return (!last.elements.empty() && last.elements.back().text.size() < ElementLineLength)
           || (last.name && last.elements.size() < 2);
}

} // namespace

ElementCheckResult CheckElementSets(const std::string &text)
{
    ElementCheckResult result;
    const std::vector<TextLine> lines = NonBlankLines(text);
    if (lines.empty()) {
        result.Fault = ElementCheckFault::Empty;
        return result;
    }
    if (LooksLikeHtml(text)) {
        result.Fault = ElementCheckFault::HtmlPage;
        return result;
    }
    const std::vector<Group> groups = GroupsOf(lines);
    ValidSets valid(result);
    for (const Group &g : groups) {
        ElementSet set;
        if (auto skipped = Judge(g, set))
            result.Skipped.push_back(std::move(*skipped));
        else
            valid.Add(std::move(set), g.name->number, 0);
    }
    // Faults are tested in a fixed order and the first that holds is kept: no element line at all,
    // then no named group, then a cut-off end, then no usable set; a cut-off end fails the answer
    // even when earlier sets were good.
    if (std::none_of(lines.begin(), lines.end(), [](const TextLine &l) { return IsElementLine(l.text); }))
        result.Fault = ElementCheckFault::NoElementLines;
    else if (std::none_of(groups.begin(), groups.end(), [](const Group &g) { return g.name != nullptr; }))
        result.Fault = ElementCheckFault::NoNameLines;
    else if (EndsInsideSet(groups))
        result.Fault = ElementCheckFault::Truncated;
    else if (result.Valid.empty())
        result.Fault = ElementCheckFault::NoValidSet;
    return result;
}

ElementCheckResult CheckOmmRecords(const std::vector<OmmRecord> &records)
{
    ElementCheckResult result;
    ValidSets valid(result);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        ElementSet set;
        if (auto fault = ReadOmmRecord(records[i], set))
            result.Skipped.push_back({0, OmmRecordName(records[i]), std::move(*fault), number});
        else
            valid.Add(std::move(set), 0, number);
    }
    if (result.Valid.empty())
        result.Fault = ElementCheckFault::NoValidSet;
    return result;
}

std::string PlaceText(int line, int record)
{
    return record > 0 ? "record " + std::to_string(record) : "line " + std::to_string(line);
}

std::string SkippedSetText(const SkippedElementSet &skipped)
{
    const std::string what = skipped.Name.empty() ? std::string(skipped.Record > 0 ? "a record" : "element lines")
                                                  : '"' + skipped.Name + '"';
    return PlaceText(skipped.Line, skipped.Record) + ": " + what + " skipped: " + skipped.Reason;
}

std::vector<std::string> FutureEpochTexts(const std::vector<CheckedElementSet> &sets, UtcSeconds now)
{
    std::vector<std::string> texts;
    const CycleTime time = CycleTimeAt(now);
    for (const CheckedElementSet &checked : sets) {
        // The elapsed days are negated to give days ahead; only an epoch more than one day ahead
        // is reported, so 2.34 days ahead is written as "2.3".
        const double ahead = -ElapsedDaysOf(TimeBaseOf(time, checked.Set.Elements.Epoch));
        if (ahead <= 1)
            continue;
        char days[32];
        std::snprintf(days, sizeof days, "%.1f", ahead);
        texts.push_back(PlaceText(checked.Line, checked.Record) + ": \"" + checked.Set.Name + "\" has an epoch "
                        + days + " days ahead of the clock; it is used, but its source or this clock is wrong");
    }
    return texts;
}
