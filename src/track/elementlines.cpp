/*
 * Checks and reads the two element lines of one set. ReadElementLines stops at the first fault and
 * checks in this order: each line's layout (leading digit, length, checksum, field gaps), the
 * first line's fields, the catalogue number both lines share, the second line's fields, and then
 * the orbit as a whole through OrbitFault. Only after that are the fields read, by ReadFirstLine
 * and ReadSecondLine, which parse without checking and also serve ElementSetOfLines. Each fault
 * carries the line it belongs to (1 or 2) and a readable reason.
 */
#include "track/elementlines.h"

#include "track/cataloguenumber.h"
#include "track/elementfields.h"
#include "track/elementlimits.h"

#include <initializer_list>

namespace {

constexpr std::size_t LineLength = 69;

std::string Ordinal(int line)
{
    return line == 1 ? "first" : "second";
}

std::optional<ElementLineFault> Fault(int line, std::string reason)
{
    return ElementLineFault{line, std::move(reason)};
}

// Length, checksum and the blanks that separate the fields.
std::optional<ElementLineFault> CheckLayout(std::string_view text, int line, std::initializer_list<int> gaps)
{
    const std::string which = Ordinal(line) + " element line";
    // Column 1 must hold the line's own digit and column 2 a blank. This test comes first so that
    // a wrong line is reported as such rather than as a wrong length.
    if (text.size() < 2 || text[0] != '0' + line || text[1] != ' ')
        return Fault(line, which + " does not begin with \"" + std::to_string(line) + " \"");
    if (text.size() < LineLength)
        return Fault(line, which + " is cut short (" + std::to_string(text.size()) + " of 69 columns)");
    if (text.size() > LineLength)
        return Fault(line, which + " is longer than 69 columns");
    // The length is exactly 69 by now, so column 69 (index 68) and every gap column can be
    // indexed.
    const int sum = ElementLineChecksum(text);
    if (!IsDigit(text[68]) || text[68] - '0' != sum)
        return Fault(line, "checksum of the " + which + " is wrong (it says " + std::string(1, text[68])
                               + ", its digits give " + std::to_string(sum) + ")");
    for (const int column : gaps) {
        if (text[column - 1] != ' ')
            return Fault(line, which + " has no blank in column " + std::to_string(column));
    }
    return std::nullopt;
}

// Blank, or a whole number.
bool IsBlankOrWhole(std::string_view field)
{
    // An empty or all-blank field counts as blank, as when a field is left out.
    return field.find_first_not_of(' ') == std::string_view::npos || ReadWholeNumber(field).has_value();
}

// A number that must fill its columns of element line `which` and lie in [low, high].
std::optional<ElementLineFault> CheckNumber(std::string_view line, int which, int first, int last,
                                            const ElementRange &range)
{
    const std::string_view field = Columns(line, first, last);
    const std::string where = " (columns " + std::to_string(first) + "-" + std::to_string(last) + ")";
    // Completeness is tested before the range, which guarantees a non-blank character for
    // find_first_not_of below. The range text drops leading blanks, so " 190.000" is shown as
    // 190.000.
    if (!IsCompleteNumber(field))
        return Fault(which, std::string(range.what) + " \"" + std::string(field) + "\" is not a number" + where);
    if (!range.Holds(ReadDecimal(field)))
        return Fault(which, std::string(range.what) + " " + std::string(field.substr(field.find_first_not_of(' ')))
                                + " is out of range" + where);
    return std::nullopt;
}

// A number in the element lines' exponent form, such as " 46269-4" for 0.46269e-4.
std::optional<ElementLineFault> CheckExponentField(std::string_view line, int first, const char *what)
{
    const std::string_view field = Columns(line, first, first + 7);
    // Only the form is checked; no range applies to the second derivative or the drag term.
    if (!ReadExponentField(field))
        return Fault(1, std::string(what) + " \"" + std::string(field) + "\" is not a number (columns "
                            + std::to_string(first) + "-" + std::to_string(first + 7) + ")");
    return std::nullopt;
}

std::optional<ElementLineFault> CheckFirstLineFields(std::string_view line)
{
    if (!ReadElementLineNumber(Columns(line, 3, 7)))
        return Fault(1, "catalogue number \"" + std::string(Columns(line, 3, 7)) + "\" is not a number");
    const std::string_view year = Columns(line, 19, 20);
    if (!IsDigit(year[0]) || !IsDigit(year[1]))
        return Fault(1, "epoch year \"" + std::string(year) + "\" is not two digits");
    if (auto fault = CheckNumber(line, 1, 21, 32, EpochDayRange))
        return fault;
    if (auto fault = CheckNumber(line, 1, 34, 43, MeanMotionDotRange))
        return fault;
    if (auto fault = CheckExponentField(line, 45, "second mean motion derivative"))
        return fault;
    if (auto fault = CheckExponentField(line, 54, "drag term"))
        return fault;
    if (!IsBlankOrWhole(Columns(line, 65, 68)))
        return Fault(1, "element set number \"" + std::string(Columns(line, 65, 68)) + "\" is not a number");
    return std::nullopt;
}

std::optional<ElementLineFault> CheckSecondLineFields(std::string_view line)
{
    const struct {
        int first, last;
        const ElementRange &range;
    } angles[] = {
        {9, 16, InclinationRange},
        {18, 25, RaanRange},
        {35, 42, ArgPerigeeRange},
        {44, 51, MeanAnomalyRange},
    };
    for (const auto &a : angles) {
        if (auto fault = CheckNumber(line, 2, a.first, a.last, a.range))
            return fault;
    }
    const std::string_view eccentricity = Columns(line, 27, 33);
    // All seven columns must be digits, and a blank is a fault, because ReadSecondLine puts an
    // implied "0." before them.
    for (const char c : eccentricity) {
        if (!IsDigit(c))
            return Fault(2, "eccentricity \"" + std::string(eccentricity) + "\" is not seven digits");
    }
    if (auto fault = CheckNumber(line, 2, 53, 63, MeanMotionRange))
        return fault;
    if (!IsBlankOrWhole(Columns(line, 64, 68)))
        return Fault(2, "revolution number \"" + std::string(Columns(line, 64, 68)) + "\" is not a number");
    return std::nullopt;
}

// Columns 10-17, "98067A  ", as "1998-067A"; empty when they hold no designator.
std::string ObjectIdOf(std::string_view line)
{
    const std::string_view year = Columns(line, 10, 11);
    const std::string_view launch = Columns(line, 12, 14);
    std::string piece(Columns(line, 15, 17));
    std::erase(piece, ' ');
    for (const char c : std::string(year) + std::string(launch)) {
        if (!IsDigit(c))
            return {};
    }
    // Years are compared as text, and those below "57" fall in the 2000s, so "24001B  " gives
    // "2024-001B". Blanks in the piece are dropped.
    return (year < "57" ? "20" : "19") + std::string(year) + "-" + std::string(launch) + piece;
}

void ReadFirstLine(std::string_view line, ElementSet &set)
{
    set.Line1 = line;
    const std::optional<long> number = ReadElementLineNumber(Columns(line, 3, 7));
    // A catalogue number that cannot be read is kept as its raw columns; only unchecked lines from
    // ElementSetOfLines can bring one.
    set.NoradNumber = number ? CatalogueNumberText(*number) : std::string(Columns(line, 3, 7));
    set.Classification = std::string(Columns(line, 8, 8) == " " ? "" : Columns(line, 8, 8));
    set.ObjectId = ObjectIdOf(line);
    // Year and day are read together as one decimal: "24001.50000000" gives 24001.5, the YYDDD
    // form of OrbitalElements.
    set.Elements.Epoch = ReadDecimal(Columns(line, 19, 33));
    set.Elements.MeanMotionDot = ReadDecimal(Columns(line, 34, 43));
    set.Elements.MeanMotionDDot = ReadExponentField(Columns(line, 45, 52)).value_or(0);
    set.Elements.Bstar = ReadExponentField(Columns(line, 54, 61)).value_or(0);
    set.EphemerisType = ReadWholeNumber(Columns(line, 63, 63)).value_or(0);
    set.ElementNumber = static_cast<short>(ReadWholeNumber(Columns(line, 66, 68)).value_or(0));
}

void ReadSecondLine(std::string_view line, ElementSet &set)
{
    set.Line2 = line;
    set.Elements.Inclination = ReadDecimal(Columns(line, 9, 16));
    set.Elements.RaanAtEpoch = ReadDecimal(Columns(line, 18, 25));
    // The implied leading point is written in, so "0006703" becomes 0.0006703.
    set.Elements.Eccentricity = ReadDecimal("0." + std::string(Columns(line, 27, 33)));
    set.Elements.ArgPerigeeAtEpoch = ReadDecimal(Columns(line, 35, 42));
    set.Elements.MeanAnomalyAtEpoch = ReadDecimal(Columns(line, 44, 51));
    set.Elements.MeanMotion = ReadDecimal(Columns(line, 53, 63));
    set.Elements.RevAtEpoch = ReadDecimal(Columns(line, 64, 68));
}

} // namespace

int ElementLineChecksum(std::string_view line)
{
    int sum = 0;
    // Column 69 is the checksum itself and is left out, and shorter lines sum what they have.
    // Letters, blanks, '+' and '.' count nothing, so the digits 1, 2 and 5 and a '-' sum to 9.
    for (std::size_t i = 0; i < std::min<std::size_t>(line.size(), LineLength - 1); ++i) {
        if (IsDigit(line[i]))
            sum += line[i] - '0';
        else if (line[i] == '-')
            sum += 1;
    }
    return sum % 10;
}

ElementSet ElementSetOfLines(std::string_view line1, std::string_view line2)
{
    ElementSet set;
    ReadFirstLine(line1, set);
    ReadSecondLine(line2, set);
    return set;
}

std::optional<ElementLineFault> ReadElementLines(std::string_view line1, std::string_view line2, ElementSet &set)
{
    if (auto fault = CheckLayout(line1, 1, {2, 9, 18, 33, 44, 53, 62, 64}))
        return fault;
    if (auto fault = CheckLayout(line2, 2, {2, 8, 17, 26, 34, 43, 52}))
        return fault;
    if (auto fault = CheckFirstLineFields(line1))
        return fault;
    // The raw columns are compared, so the number must be written identically in both lines. The
    // comparison follows the first line's field checks, so an unreadable number is reported as
    // such.
    if (Columns(line1, 3, 7) != Columns(line2, 3, 7))
        return Fault(2, "catalogue number " + std::string(Columns(line2, 3, 7)) + " differs from the first line's "
                            + std::string(Columns(line1, 3, 7)));
    if (auto fault = CheckSecondLineFields(line2))
        return fault;
    // The orbit check needs the read values. `set` is still untouched at this point.
    ElementSet read = ElementSetOfLines(line1, line2);
    if (auto fault = OrbitFault(read.Elements))
        return Fault(2, *fault);
    // Only the caller's name carries over into the fresh record. On any earlier fault `set` stays
    // as it was.
    read.Name = std::move(set.Name);
    set = std::move(read);
    return std::nullopt;
}
