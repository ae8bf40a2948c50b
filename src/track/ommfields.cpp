/*
 * Turns an OMM key-to-text record into an ElementSet and back. ReadOmmRecord first names every
 * required key that is empty or absent. It then reads the bookkeeping fields, the epoch and the
 * table of numeric fields, in that order, into a local set, and stops at the first fault,
 * returning its text. The caller's set is replaced only when every step and the final orbit check
 * pass. OmmRecordOf goes the other way, writing the epoch as a calendar date and each number in
 * its shortest round-trip form, and both directions map two-digit years onto 1957 to 2056.
 */
#include "track/ommfields.h"

#include "track/cataloguenumber.h"
#include "track/elementfields.h"
#include "track/elementlimits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr long long MicrosecondsPerDay = 86'400'000'000LL;
constexpr int FirstEpochYear = 1957; // two-digit epoch years run from 1957 to 2056
// Serves only as the range of the optional REV_AT_EPOCH entry in the table below.
constexpr ElementRange WholeRevolutions{"REV_AT_EPOCH", 0, 1e9};

// Only spaces and tabs are stripped from the two ends; other whitespace, such as a line break,
// stays part of the value.
std::string_view TrimmedValue(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view RecordValue(const OmmRecord &record, std::string_view key)
{
    // An absent key and a blank value both give an empty view, which callers treat alike as not
    // given. The view points into the record's own string, so it lasts only while the record is
    // unchanged.
    const auto it = record.find(std::string(key));
    return it == record.end() ? std::string_view() : TrimmedValue(it->second);
}

// A finite decimal with an optional exponent, and nothing else ("NaN" and "inf" are no numbers).
std::optional<double> ReadRecordNumber(std::string_view text)
{
    // The character check rejects words such as NaN or inf, hexadecimal and inner spaces before
    // any parsing is done.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    // from_chars does not accept a leading '+', so it is dropped first.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5x" fails. A value too large for a double, such as
    // "1e400", fails with an out-of-range error.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string ShortestNumberText(double value)
{
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back to the same double,
    // so 0.1 becomes "0.1". On failure the result is an empty string.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, error == std::errc() ? end : text);
}

bool IsLeapYearOf(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOf(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, because it indexes the table directly.
    return month == 2 && IsLeapYearOf(year) ? 29 : Days[month - 1];
}

// `count` digits at `pos`, moving past them.
std::optional<int> EpochDigits(std::string_view text, std::size_t &pos, int count)
{
    int value = 0;
    // `pos` has already moved past the digits read when a later one fails; every caller abandons
    // the parse then.
    for (int i = 0; i < count; ++i, ++pos) {
        if (pos >= text.size() || !IsDigit(text[pos]))
            return std::nullopt;
        value = value * 10 + (text[pos] - '0');
    }
    return value;
}

bool SkipChar(std::string_view text, std::size_t &pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

struct DayTime {
    int year = 0;
    int dayOfYear = 0;          // from 1
    long long microseconds = 0; // of that day
};

// The calendar part, "YYYY-MM-DD" or "YYYY-DDD": year and day of the year.
std::optional<DayTime> ReadEpochDate(std::string_view text, std::size_t &pos)
{
    DayTime t;
    const auto year = EpochDigits(text, pos, 4);
    if (!year || !SkipChar(text, pos, '-'))
        return std::nullopt;
    t.year = *year;
    // The next dash tells the layout. A dash two characters on ("2024-03-15") means month and day;
    // anything else is read as a three-digit day of the year ("2024-075").
    const std::size_t dash = text.find('-', pos);
    if (dash == pos + 2) { // month and day
        const auto month = EpochDigits(text, pos, 2);
        if (!month || *month < 1 || *month > 12 || !SkipChar(text, pos, '-'))
            return std::nullopt;
        const auto day = EpochDigits(text, pos, 2);
        if (!day || *day < 1 || *day > DaysInMonthOf(t.year, *month))
            return std::nullopt;
        t.dayOfYear = *day;
        // Adds the lengths of the earlier months, so 2024-03-15 gives 15 + 31 + 29 = 75.
        for (int m = 1; m < *month; ++m)
            t.dayOfYear += DaysInMonthOf(t.year, m);
        return t;
    }
    const auto day = EpochDigits(text, pos, 3);
    // Day 366 is accepted only in a leap year.
    if (!day || *day < 1 || *day > (IsLeapYearOf(t.year) ? 366 : 365))
        return std::nullopt;
    t.dayOfYear = *day;
    return t;
}

// "YYYY-MM-DDThh:mm:ss[.f...][Z]" or "YYYY-DDDThh:mm:ss...", to the microsecond.
std::optional<DayTime> ReadEpochDateTime(std::string_view text)
{
    std::size_t pos = 0;
    auto t = ReadEpochDate(text, pos);
    if (!t || !SkipChar(text, pos, 'T'))
        return std::nullopt;
    const auto hour = EpochDigits(text, pos, 2);
    const bool colon1 = SkipChar(text, pos, ':');
    const auto minute = EpochDigits(text, pos, 2);
    const bool colon2 = SkipChar(text, pos, ':');
    const auto second = EpochDigits(text, pos, 2);
    // Seconds run only to 59, so a leap second such as "23:59:60" is rejected.
    if (!hour || !minute || !second || !colon1 || !colon2 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    long long fraction = 0; // microseconds; further digits are dropped
    if (SkipChar(text, pos, '.')) {
        const std::size_t first = pos;
        // The first digit is worth 100000 microseconds. After the sixth digit the scale reaches 0,
        // so the fraction is cut rather than rounded: ".1234567" gives 123456.
        for (long long scale = 100000; pos < text.size() && IsDigit(text[pos]); ++pos, scale /= 10)
            fraction += (text[pos] - '0') * scale;
        // A dot with no digit after it is rejected.
        if (pos == first)
            return std::nullopt;
    }
    // A trailing Z is optional. Any other suffix, such as an offset "+01:00", is left unread and
    // fails the test below.
    SkipChar(text, pos, 'Z');
    if (pos != text.size())
        return std::nullopt;
    t->microseconds = ((*hour * 60LL + *minute) * 60 + *second) * 1'000'000 + fraction;
    return t;
}

// The element lines' epoch, YYDDD.dddddddd: written out as a decimal and read back, so that an epoch
// given to the microsecond is the very number the same epoch in element lines gives.
double EpochOfDayTime(const DayTime &t)
{
    // One 1e-11 day is 0.864 microseconds, so this is microseconds / 0.864 rounded half up. Noon,
    // 43200000000 us, gives 50000000000, and the last microsecond of a day still fits in 11
    // digits.
    const long long dayFraction = (t.microseconds * 2000 + 864) / (2 * 864); // in 1e-11 days, rounded
    char text[32];
    // Only the last two digits of the year are kept; ReadEpoch has already limited the year to the
    // century EpochDateTimeText maps back.
    std::snprintf(text, sizeof text, "%02d%03d.%011lld", t.year % 100, t.dayOfYear, dayFraction);
    return ReadDecimal(text);
}

// The epoch YYDDD.dddddddd as "YYYY-MM-DDThh:mm:ss.ffffff".
std::string EpochDateTimeText(double epoch)
{
    const int twoDigitYear = static_cast<int>(epoch / 1000);
    // Two-digit years 57 to 99 become 1957 to 1999, and 00 to 56 become 2000 to 2056.
    int year = twoDigitYear + (twoDigitYear + 1900 < FirstEpochYear ? 2000 : 1900);
    int day = static_cast<int>(std::floor(epoch - twoDigitYear * 1000.0));
    // Rounding to the microsecond can reach a whole day: a fraction of .9999999999 gives
    // 86400000000. That carry moves to the next day.
    long long micro = std::llround((epoch - twoDigitYear * 1000.0 - day) * MicrosecondsPerDay);
    if (micro >= MicrosecondsPerDay) {
        micro -= MicrosecondsPerDay;
        ++day;
    }
    // A day past the end of the year, after the carry, becomes day 1 of the next year.
    if (day > (IsLeapYearOf(year) ? 366 : 365)) {
        day -= IsLeapYearOf(year) ? 366 : 365;
        ++year;
    }
    int month = 1;
    // Subtracts whole months until the day fits. 2024 day 60 leaves 29 after January and stops in
    // February, giving 02-29; the bound of 12 ends the loop at December.
    for (; month < 12 && day > DaysInMonthOf(year, month); ++month)
        day -= DaysInMonthOf(year, month);
    const long long seconds = micro / 1'000'000;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%06lld", year, month, day, seconds / 3600,
                  seconds / 60 % 60, seconds % 60, micro % 1'000'000);
    return text;
}

// One numeric key: the OrbitalElements member it fills through a member pointer, its range, and
// whether MissingKeys demands it.
struct NumberField {
    std::string_view key;
    double OrbitalElements::*member;
    const ElementRange *range; // nullptr: any finite number
    bool required = true;
};

// ReadNumbers checks fields in this order, so the order decides which fault is reported first.
// OmmRecordOf writes every entry, the optional one too.
const NumberField NumberFields[] = {
    {"MEAN_MOTION", &OrbitalElements::MeanMotion, &MeanMotionRange},
    {"ECCENTRICITY", &OrbitalElements::Eccentricity, nullptr}, // judged with the orbit
    {"INCLINATION", &OrbitalElements::Inclination, &InclinationRange},
    {"RA_OF_ASC_NODE", &OrbitalElements::RaanAtEpoch, &RaanRange},
    {"ARG_OF_PERICENTER", &OrbitalElements::ArgPerigeeAtEpoch, &ArgPerigeeRange},
    {"MEAN_ANOMALY", &OrbitalElements::MeanAnomalyAtEpoch, &MeanAnomalyRange},
    {"BSTAR", &OrbitalElements::Bstar, nullptr},
    {"MEAN_MOTION_DOT", &OrbitalElements::MeanMotionDot, &MeanMotionDotRange},
    {"MEAN_MOTION_DDOT", &OrbitalElements::MeanMotionDDot, nullptr},
    {"REV_AT_EPOCH", &OrbitalElements::RevAtEpoch, &WholeRevolutions, false},
};

std::optional<std::string> MissingKeys(const OmmRecord &record)
{
    std::string missing;
    int count = 0;
    // Every empty key is named, not only the first: with EPOCH and BSTAR both absent the text is
    // "EPOCH, BSTAR are missing".
    for (const std::string_view key : {"OBJECT_NAME", "EPOCH", "NORAD_CAT_ID"}) {
        if (RecordValue(record, key).empty())
            missing += (count++ ? ", " : "") + std::string(key);
    }
    for (const NumberField &field : NumberFields) {
        if (field.required && RecordValue(record, field.key).empty())
            missing += (count++ ? ", " : "") + std::string(field.key);
    }
    if (count == 0)
        return std::nullopt;
    return missing + (count == 1 ? " is missing" : " are missing");
}

std::optional<std::string> ReadNumbers(const OmmRecord &record, OrbitalElements &elements)
{
    for (const NumberField &field : NumberFields) {
        const std::string_view text = RecordValue(record, field.key);
        // Only the optional field can be empty here, since MissingKeys has already refused records
        // lacking a required one. An absent optional field leaves its member as it was.
        if (text.empty())
            continue;
        const auto value = ReadRecordNumber(text);
        if (!value)
            return std::string(field.key) + " \"" + std::string(text) + "\" is not a number";
        // The value is parsed, then checked against its range, then stored, so a rejected value is
        // not written.
        if (field.range && !field.range->Holds(*value))
            return std::string(field.key) + " " + std::string(text) + " is out of range";
        elements.*field.member = *value;
    }
    return std::nullopt;
}

// A whole number from 0 to `high` when the key is given; `fallback` when it is not.
std::optional<std::string> ReadWhole(const OmmRecord &record, std::string_view key, int high, int &value)
{
    const std::string_view text = RecordValue(record, key);
    // An absent key leaves `value` untouched, so the caller's starting value is the default, such
    // as 0 for ELEMENT_SET_NO.
    if (text.empty())
        return std::nullopt;
    const auto number = ReadWholeNumber(text);
    // A negative number, or one above `high`, gets the same message as text that is no whole
    // number.
    if (!number || *number < 0 || *number > high)
        return std::string(key) + " \"" + std::string(text) + "\" is not a whole number from 0 to " + std::to_string(high);
    value = *number;
    return std::nullopt;
}

std::optional<std::string> ReadBookkeeping(const OmmRecord &record, ElementSet &set)
{
    const std::string_view norad = RecordValue(record, "NORAD_CAT_ID");
    const auto number = ReadCatalogueNumber(norad);
    if (!number)
        return "NORAD_CAT_ID \"" + std::string(norad) + "\" is not a catalogue number (1 to 999999999)";
    // The stored text is the one CatalogueNumberText makes from the parsed number, not the text as
    // given.
    set.NoradNumber = CatalogueNumberText(*number);
    int elementNumber = 0;
    if (auto fault = ReadWhole(record, "ELEMENT_SET_NO", 9999, elementNumber))
        return fault;
    // 9999 is the highest value accepted, so the value fits in a short.
    set.ElementNumber = static_cast<short>(elementNumber);
    if (auto fault = ReadWhole(record, "EPHEMERIS_TYPE", 9, set.EphemerisType))
        return fault;
    // An empty classification is kept; only one of more than one character is refused.
    set.Classification = RecordValue(record, "CLASSIFICATION_TYPE");
    if (set.Classification.size() > 1)
        return "CLASSIFICATION_TYPE \"" + set.Classification + "\" is not one letter";
    set.ObjectId = RecordValue(record, "OBJECT_ID");
    return std::nullopt;
}

std::optional<std::string> ReadEpoch(const OmmRecord &record, OrbitalElements &elements)
{
    const std::string_view text = RecordValue(record, "EPOCH");
    const auto t = ReadEpochDateTime(text);
    if (!t)
        return "EPOCH \"" + std::string(text) + "\" is not a date and time (YYYY-MM-DDThh:mm:ss)";
    // These bounds match the century that the two-digit year of the element-line epoch can carry.
    if (t->year < FirstEpochYear || t->year >= FirstEpochYear + 100)
        return "EPOCH " + std::string(text) + " lies outside 1957 to 2056";
    elements.Epoch = EpochOfDayTime(*t);
    return std::nullopt;
}

} // namespace

bool IsOmmNumberKey(std::string_view key)
{
    // Any key other than these four, unknown ones included, counts as a number.
    return key != "OBJECT_NAME" && key != "OBJECT_ID" && key != "EPOCH" && key != "CLASSIFICATION_TYPE";
}

std::optional<std::string> ReadOmmRecord(const OmmRecord &record, ElementSet &set)
{
    if (auto missing = MissingKeys(record))
        return missing;
    // Reading into a local set keeps `set` as it was when any step fails.
    ElementSet read;
    read.Name = RecordValue(record, "OBJECT_NAME");
    if (auto fault = ReadBookkeeping(record, read))
        return fault;
    if (auto fault = ReadEpoch(record, read.Elements))
        return fault;
    if (auto fault = ReadNumbers(record, read.Elements))
        return fault;
    // Runs last, on the filled elements as a whole.
    if (auto fault = OrbitFault(read.Elements))
        return fault;
    set = std::move(read);
    return std::nullopt;
}

OmmRecord OmmRecordOf(const ElementSet &set)
{
    OmmRecord record{
        {"OBJECT_NAME", set.Name},
        {"EPOCH", EpochDateTimeText(set.Elements.Epoch)},
        {"NORAD_CAT_ID", std::to_string(ReadCatalogueNumber(set.NoradNumber).value_or(0))},
        {"EPHEMERIS_TYPE", std::to_string(set.EphemerisType)},
        {"ELEMENT_SET_NO", std::to_string(set.ElementNumber)},
    };
    if (!set.ObjectId.empty())
        record["OBJECT_ID"] = set.ObjectId;
    if (!set.Classification.empty())
        record["CLASSIFICATION_TYPE"] = set.Classification;
    // Every numeric field is written, REV_AT_EPOCH included, whatever the source of the set.
    for (const NumberField &field : NumberFields)
        record[std::string(field.key)] = ShortestNumberText(set.Elements.*field.member);
    return record;
}

std::string OmmRecordName(const OmmRecord &record)
{
    const std::string_view name = RecordValue(record, "OBJECT_NAME");
    // Falls back to the NORAD_CAT_ID text as given; with neither key, the result is empty.
    return std::string(name.empty() ? RecordValue(record, "NORAD_CAT_ID") : name);
}
