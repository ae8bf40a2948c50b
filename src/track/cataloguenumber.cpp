/*
 * Parses catalogue numbers from element-line columns and from free-standing text, both accepting
 * alpha-5, and prints them zero-padded to at least five digits. Both readers share the digit
 * check, the letter table and std::from_chars.
 */
#include "track/cataloguenumber.h"

#include "track/elementfields.h"

#include <charconv>
#include <cstdio>

namespace {

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// The two leading digits an alpha-5 letter stands for (A = 10 ... Z = 33, I and O skipped), or -1.
int Alpha5Value(char letter)
{
    if (letter < 'A' || letter > 'Z' || letter == 'I' || letter == 'O')
        return -1;
    // Subtracts one for each skipped letter passed: J gives 10 + 9 - 1 = 18, and P gives 10 + 15 -
    // 2 = 23.
    return 10 + (letter - 'A') - (letter > 'I' ? 1 : 0) - (letter > 'O' ? 1 : 0);
}

long DigitsValue(std::string_view digits)
{
    long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<long> Alpha5Number(std::string_view field)
{
    if (field.size() != 5 || !AllDigits(field.substr(1)))
        return std::nullopt;
    const int lead = Alpha5Value(field[0]);
    if (lead < 0)
        return std::nullopt;
    // For example "B1234" gives 11 * 10000 + 1234 = 111234.
    return lead * 10000L + DigitsValue(field.substr(1));
}

} // namespace

std::optional<long> ReadElementLineNumber(std::string_view field)
{
    if (field.size() != 5)
        return std::nullopt;
    if (!IsDigit(field[0]) && field[0] != ' ')
        return Alpha5Number(field);
    // Leading blanks are skipped, so "  123" reads 123; an all-blank field leaves an empty view,
    // which AllDigits rejects.
    const std::string_view digits = field.substr(std::min(field.find_first_not_of(' '), field.size()));
    if (!AllDigits(digits))
        return std::nullopt;
    return DigitsValue(digits);
}

std::optional<long> ReadCatalogueNumber(std::string_view text)
{
    if (const auto alpha = Alpha5Number(text))
        return alpha;
    // Alpha-5 is tried first; plain digits are limited to nine, and zero is rejected by the range
    // check that follows.
    if (!AllDigits(text) || text.size() > 9)
        return std::nullopt;
    const long value = DigitsValue(text);
    if (value < 1 || value > MaxCatalogueNumber)
        return std::nullopt;
    return value;
}

std::string CatalogueNumberText(long number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%05ld", number);
    return text;
}
