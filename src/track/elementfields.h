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

// A number written with an assumed leading "0." and a power of ten, as in " 12345-4" (0.12345e-4):
// a sign or blank, five digits, then the exponent's sign and digit; 0 when the mantissa is blank.
double ReadExponentNumber(std::string_view field);

// Whether `field` holds one complete decimal and nothing else: blanks around it, an optional sign,
// digits with at most one "." and at least one digit.
bool IsCompleteNumber(std::string_view field);

// A whole number and nothing else, blanks around it allowed; nothing when the text holds none.
std::optional<int> ReadWholeNumber(std::string_view text);
