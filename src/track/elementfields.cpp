/*
 * Reads the fixed-column fields of element lines without regard to the locale. Columns cuts a
 * field out, and the other functions judge or read it: IsCompleteNumber tests it, ReadDecimal
 * reads it leniently, ReadWholeNumber reads it strictly and ReadExponentField reads the packed
 * exponent form. Characters are vetted by hand before std::from_chars, which ignores the locale,
 * converts them.
 */
#include "track/elementfields.h"

#include <charconv>
#include <string>

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string_view Columns(std::string_view line, int first, int last)
{
    const auto start = static_cast<std::size_t>(first - 1);
    // A start beyond the line gives an empty view, and substr shortens a range that runs past the
    // end, so columns 60-75 of a 69-column line give columns 60-69.
    if (start >= line.size())
        return {};
    return line.substr(start, static_cast<std::size_t>(last - first + 1));
}

double ReadDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Only digits and a single point reach from_chars, and the sign is applied afterwards, so "
    // -12.5x" reads as -12.5.
    const std::size_t start = i;
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return 0;
    double value = 0;
    std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    return negative ? -value : value;
}

bool IsCompleteNumber(std::string_view field)
{
    field = TrimBlanks(field);
    if (!field.empty() && (field.front() == '+' || field.front() == '-'))
        field.remove_prefix(1);
    bool point = false;
    bool digits = false;
    for (const char c : field) {
        if (IsDigit(c))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::optional<int> ReadWholeNumber(std::string_view text)
{
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars would accept a second sign, so the first-digit test turns away "+-5". A value
    // beyond int and trailing text such as "12a" fail through error or end.
    if (text.empty() || !IsDigit(text.front()) || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> ReadExponentField(std::string_view field)
{
    if (field.size() != 8)
        return std::nullopt;
    const auto isSign = [](char c) { return c == ' ' || c == '+' || c == '-'; };
    if (!isSign(field[0]) || !isSign(field[6]) || !(IsDigit(field[7]) || field[7] == ' '))
        return std::nullopt;
    // Written out as a decimal and read at once, the value is the nearest double, as from any other layout.
    std::string text = field[0] == '-' ? "-0." : "0.";
    for (const char c : field.substr(1, 5)) {
        if (!IsDigit(c) && c != ' ')
            return std::nullopt;
        text += c == ' ' ? '0' : c;
    }
    // The exponent digit becomes a one-digit power of ten, and a blank exponent sign counts as
    // plus. For example, " 12 45-3" is written out as "0.12045e-3".
    text += std::string("e") + (field[6] == '-' ? '-' : '+') + (field[7] == ' ' ? '0' : field[7]);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
