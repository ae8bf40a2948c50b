#pragma once

#include <optional>
#include <string>
#include <string_view>

// Field readers for element-set lines.

bool IsDigit(char c);  // '0' to '9' only, whatever the locale

// Columns `first` to `last` (counted from 1) of `line`; only the part that exists.
std::string_view Columns(std::string_view line, int first, int last);

// Leading blanks, an optional sign, digits with at most one "." (whatever the locale), up to the
// first character that does not fit; 0 when there is no number.
double ReadDecimal(std::string_view text);

// Whether `field` holds one complete decimal and nothing else: blanks around it, an optional sign,
// digits with at most one "." and at least one digit.
bool IsCompleteNumber(std::string_view field);

// A whole number and nothing else, blanks around it allowed; nothing when the text holds none.
std::optional<int> ReadWholeNumber(std::string_view text);

// The element lines' exponent form in eight columns: a sign or blank, five digits standing after a
// decimal point, the exponent's sign and digit (" 46269-4" is 0.46269e-4, "-11606-4" is
// -0.11606e-4). Blank columns count as zeros; nothing when the field is no such number.
std::optional<double> ReadExponentField(std::string_view field);
