// Mean-element message records: the checks they share with element lines, the epoch, and skipping.
#include "track/cataloguenumber.h"
#include "track/elementcheck.h"
#include "track/elementfields.h"
#include "track/ommfields.h"
#include "samplesets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The ISS set of samplesets.h as a message record, numbers written as a publisher writes them.
OmmRecord IssRecord()
{
    // Key-to-text pairs for the ISS set, with numbers in the forms a publisher writes, such as
    // BSTAR "4.6269e-05" and MEAN_MOTION_DOT "2.182e-05".
    return {
        {"OBJECT_NAME", "ISS (ZARYA)"},  {"OBJECT_ID", "1998-067A"},
        {"EPOCH", "2022-09-19T12:25:40.104192"}, {"MEAN_MOTION", "15.50120801"},
        {"ECCENTRICITY", "0.0006703"},   {"INCLINATION", "51.6416"},
        {"RA_OF_ASC_NODE", "191.3609"},  {"ARG_OF_PERICENTER", "325.0288"},
        {"MEAN_ANOMALY", "140.3279"},    {"EPHEMERIS_TYPE", "0"},
        {"CLASSIFICATION_TYPE", "U"},    {"NORAD_CAT_ID", "25544"},
        {"ELEMENT_SET_NO", "999"},       {"REV_AT_EPOCH", "35981"},
        {"BSTAR", "4.6269e-05"},         {"MEAN_MOTION_DOT", "2.182e-05"},
        {"MEAN_MOTION_DDOT", "0"},
    };
}

// Takes the record by value and returns the changed copy, so IssRecord() stays the same for every
// case.
OmmRecord RecordWith(OmmRecord record, const std::string &key, const std::string &value)
{
    record[key] = value;
    return record;
}

OmmRecord RecordWithout(OmmRecord record, const std::string &key)
{
    record.erase(key);
    return record;
}

// The same satellite in element lines and in a record gives the same set but for the lines.
TEST(ReadOmmRecord, GivesWhatTheElementLinesGive)
{
    ElementSet fromLines;
    fromLines.Name = IssName;
    // ReadElementLines gives no value on success. The lines are then cleared because a record has
    // none, and the name is set by hand to match OBJECT_NAME.
    ASSERT_FALSE(ReadElementLines(IssLine1, IssLine2, fromLines));
    fromLines.Line1.clear();
    fromLines.Line2.clear();
    ElementSet fromRecord;
    ASSERT_EQ(ReadOmmRecord(IssRecord(), fromRecord), std::nullopt);
    EXPECT_EQ(fromRecord, fromLines);
    EXPECT_EQ(fromRecord.Elements, IssElements());
}

TEST(ReadOmmRecord, WrittenAndReadAgainIsTheSameSet)
{
    ElementSet set;
    set.Name = IssName;
    ASSERT_FALSE(ReadElementLines(IssLine1, IssLine2, set));
    const OmmRecord record = OmmRecordOf(set);
    // Epoch 22262.51782528 is day 262 of 2022, which is 19 September. 0.51782528 × 86400 =
    // 44740.104192 s, which is 12:25:40.104192.
    EXPECT_EQ(record.at("EPOCH"), "2022-09-19T12:25:40.104192");
    EXPECT_EQ(record.at("NORAD_CAT_ID"), "25544");
    ElementSet again;
    ASSERT_EQ(ReadOmmRecord(record, again), std::nullopt);
    set.Line1.clear();
    set.Line2.clear();
    // Writing a set as a record and reading it back loses only the element lines.
    EXPECT_EQ(again, set);
}

TEST(ReadOmmRecord, EpochForms)
{
    struct Case {
        const char *text;
        double epoch; // YYDDD.dddddddd
    };
    // The epoch accepts a calendar date, a day of the year ("2022-262") and a trailing "Z". Day
    // numbers run to 366 in a leap year, and the last instant of 2056 is still read.
    const Case cases[] = {
        {"2022-09-19T12:25:40.104192", 22262.51782528},
        {"2022-262T12:25:40.104192", 22262.51782528}, // day of the year
        {"2022-09-19T12:25:40.104192Z", 22262.51782528},
        {"2024-12-31T00:00:00", 24366.0},             // a leap year's last day
        {"1980-01-01T00:00:00.5", 80001.0 + 0.5 / 86400},
        {"2056-12-31T23:59:59.999999", 56366.0 + 86399.999999 / 86400},
    };
    for (const Case &c : cases) {
        ElementSet set;
        ASSERT_EQ(ReadOmmRecord(RecordWith(IssRecord(), "EPOCH", c.text), set), std::nullopt) << c.text;
        EXPECT_NEAR(set.Elements.Epoch, c.epoch, 1e-9) << c.text;
    }
}

// A bad record is named with its reason; the records around it are used.
TEST(CheckOmmRecords, BadRecordIsSkippedAndNamed)
{
    struct Case {
        const char *what;
        OmmRecord record;
        const char *reason;
    };
    // A value of blanks counts as missing, and missing keys are listed in the reader's own order,
    // not the order of removal. NaN, inf and numbers with units are refused. So are eccentricity
    // outside 0 to below 1, a date that does not exist or is cut short, and a year after 2056.
    const Case cases[] = {
        {"missing key", RecordWithout(IssRecord(), "MEAN_MOTION"), "MEAN_MOTION is missing"},
        {"two missing keys", RecordWithout(RecordWithout(IssRecord(), "BSTAR"), "EPOCH"), "EPOCH, BSTAR are missing"},
        {"empty value", RecordWith(IssRecord(), "INCLINATION", " "), "INCLINATION is missing"},
        {"NaN", RecordWith(IssRecord(), "ECCENTRICITY", "NaN"), "ECCENTRICITY \"NaN\" is not a number"},
        {"infinity", RecordWith(IssRecord(), "BSTAR", "inf"), "BSTAR \"inf\" is not a number"},
        {"number with a unit", RecordWith(IssRecord(), "MEAN_MOTION", "15.5 rev/day"), "MEAN_MOTION \"15.5 rev/day\" is not a number"},
        {"eccentricity 1", RecordWith(IssRecord(), "ECCENTRICITY", "1.0"), "eccentricity 1.000000 is out of range"},
        {"eccentricity above 1", RecordWith(IssRecord(), "ECCENTRICITY", "1.3"), "eccentricity 1.300000 is out of range"},
        {"negative eccentricity", RecordWith(IssRecord(), "ECCENTRICITY", "-0.1"), "is out of range"},
        {"inclination 181", RecordWith(IssRecord(), "INCLINATION", "181"), "INCLINATION 181 is out of range"},
        {"mean motion 0", RecordWith(IssRecord(), "MEAN_MOTION", "0"), "mean motion is 0"},
        {"perigee below ground", RecordWith(IssRecord(), "ECCENTRICITY", "0.5"), "km below the Earth's surface"},
        {"malformed epoch", RecordWith(IssRecord(), "EPOCH", "2022-09-19 12:25:40"), "EPOCH \"2022-09-19 12:25:40\" is not a date"},
        {"no such day", RecordWith(IssRecord(), "EPOCH", "2023-02-29T00:00:00"), "is not a date"},
        {"epoch cut short", RecordWith(IssRecord(), "EPOCH", "2022-09-19T12:25"), "is not a date"},
        {"epoch beyond two-digit years", RecordWith(IssRecord(), "EPOCH", "2057-01-01T00:00:00"), "lies outside 1957 to 2056"},
        {"catalogue number 0", RecordWith(IssRecord(), "NORAD_CAT_ID", "0"), "NORAD_CAT_ID \"0\" is not a catalogue number"},
        {"ten digits", RecordWith(IssRecord(), "NORAD_CAT_ID", "1000000000"), "is not a catalogue number"},
        {"fractional catalogue number", RecordWith(IssRecord(), "NORAD_CAT_ID", "25544.5"), "is not a catalogue number"},
        {"element set number", RecordWith(IssRecord(), "ELEMENT_SET_NO", "-1"), "ELEMENT_SET_NO \"-1\" is not a whole number"},
    };
    for (const Case &c : cases) {
        // Each bad record sits between two good ones. Record numbers count from 1 and the skip
        // does not shift them, so THIRD stays record 3.
        const ElementCheckResult r = CheckOmmRecords({RecordWith(IssRecord(), "OBJECT_NAME", "FIRST"), c.record,
                                                      RecordWith(IssRecord(), "OBJECT_NAME", "THIRD")});
        ASSERT_EQ(r.Valid.size(), 2u) << c.what;
        EXPECT_EQ(r.Valid[0].Set.Name, "FIRST") << c.what;
        EXPECT_EQ(r.Valid[1].Set.Name, "THIRD") << c.what;
        EXPECT_EQ(r.Valid[1].Record, 3) << c.what;
        ASSERT_EQ(r.Skipped.size(), 1u) << c.what;
        const std::string text = SkippedSetText(r.Skipped[0]);
        // A skipped record is named by its number and its OBJECT_NAME.
        EXPECT_TRUE(text.starts_with("record 2: \"ISS (ZARYA)\" skipped: ")) << c.what << ": " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        // A skipped record leaves the fault at None while other records are valid.
        EXPECT_EQ(r.Fault, ElementCheckFault::None) << c.what;
    }
}

TEST(CheckOmmRecords, NamesARecordWithoutNameByItsNumberAndTellsDuplicates)
{
    // A record without OBJECT_NAME is named by its catalogue number. The duplicate, record 3,
    // points to record 2, the first one accepted, because record 1 was skipped.
    const ElementCheckResult r = CheckOmmRecords({RecordWithout(IssRecord(), "OBJECT_NAME"), IssRecord(), IssRecord()});
    ASSERT_EQ(r.Skipped.size(), 2u);
    EXPECT_EQ(SkippedSetText(r.Skipped[0]), "record 1: \"25544\" skipped: OBJECT_NAME is missing");
    EXPECT_EQ(SkippedSetText(r.Skipped[1]),
              "record 3: \"ISS (ZARYA)\" skipped: a second set of this name; the first (record 2) is used");
    // An empty list and a list with no valid record both give NoValidSet.
    EXPECT_EQ(CheckOmmRecords({}).Fault, ElementCheckFault::NoValidSet);
    EXPECT_EQ(CheckOmmRecords({RecordWithout(IssRecord(), "EPOCH")}).Fault, ElementCheckFault::NoValidSet);
}

TEST(CatalogueNumber, ElementLineColumnsAndAlpha5)
{
    struct Case {
        const char *field;
        std::optional<long> number;
    };
    const Case cases[] = {
        {"25544", 25544}, {"07530", 7530},     {" 7530", 7530},    {"A0000", 100000}, {"A0001", 100001},
        {"H9999", 179999}, {"J0000", 180000}, {"N9999", 229999}, {"P0000", 230000}, {"Z9999", 339999},
        {"I0000", {}},    {"O1234", {}},      {"a0000", {}},      {"AA000", {}},     {"2554", {}},
        {"2554x", {}},    {"     ", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadElementLineNumber(c.field), c.number) << '"' << c.field << '"';
    // A free-standing number may have up to nine digits, with 999999999 as MaxCatalogueNumber, and
    // Alpha-5 text such as "B1234" is accepted too. Zero and negative numbers are refused.
    EXPECT_EQ(ReadCatalogueNumber("999999999"), MaxCatalogueNumber);
    EXPECT_EQ(ReadCatalogueNumber("B1234"), 111234);
    EXPECT_EQ(ReadCatalogueNumber("100000"), 100000);
    EXPECT_FALSE(ReadCatalogueNumber("1000000000"));
    EXPECT_FALSE(ReadCatalogueNumber("0"));
    EXPECT_FALSE(ReadCatalogueNumber("-5"));
    // Numbers under five digits are padded with zeros to five; longer ones are written as they
    // are.
    EXPECT_EQ(CatalogueNumberText(7530), "07530");
    EXPECT_EQ(CatalogueNumberText(100000), "100000");
    EXPECT_EQ(CatalogueNumberText(MaxCatalogueNumber), "999999999");
}

// `line` with columns from `first` replaced and its checksum made right again.
std::string WithColumns(std::string line, int first, const std::string &text)
{
    // Same as Changed in the element reader test: columns from `first`, counted from 1, are
    // replaced and the checksum digit is written from the result.
    line.replace(first - 1, text.size(), text);
    line[68] = static_cast<char>('0' + ElementLineChecksum(line));
    return line;
}

TEST(ReadElementLines, Alpha5NumberIsReadAsItsNumber)
{
    ElementSet set;
    set.Name = "NEWSAT";
    ASSERT_EQ(ReadElementLines(WithColumns(IssLine1, 3, "A0042"), WithColumns(IssLine2, 3, "A0042"), set), std::nullopt);
    // An Alpha-5 field is stored as the text of its number: "A0042" becomes "100042".
    EXPECT_EQ(set.NoradNumber, "100042");
    set.Name = "BADSAT";
    const auto fault = ReadElementLines(WithColumns(IssLine1, 3, "I0042"), WithColumns(IssLine2, 3, "I0042"), set);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->reason, "catalogue number \"I0042\" is not a number");
}

TEST(ElementFields, ExponentField)
{
    // The field is a sign, five digits with an implied leading point, the sign of the exponent and
    // one exponent digit. A blank exponent sign reads as plus, so " 12345 1" gives 1.2345. Four
    // digits, a non-digit or a bad sign character gives no value.
    EXPECT_EQ(ReadExponentField(" 46269-4"), 0.46269e-4);
    EXPECT_EQ(ReadExponentField("-11606-4"), -0.11606e-4);
    EXPECT_EQ(ReadExponentField(" 00000+0"), 0.0);
    EXPECT_EQ(ReadExponentField(" 12345 1"), 1.2345);
    for (const char *bad : {"", " 4626-4", " 4x269-4", "*46269-4", " 46269*4", " 46269-x"})
        EXPECT_FALSE(ReadExponentField(bad)) << '"' << bad << '"';
}

TEST(FutureEpochTexts, NamesSetsMoreThanADayAhead)
{
    const UtcSeconds epoch = 1663590341; // 2022-09-19T12:25:41Z, just after the ISS set's epoch
    std::vector<CheckedElementSet> sets(3);
    sets[0].Set.Name = "TODAY";
    sets[0].Set.Elements.Epoch = 22262.51782528;
    sets[0].Line = 1;
    sets[1].Set.Name = "TOMORROW";
    sets[1].Set.Elements.Epoch = 22263.51782528;
    sets[1].Record = 2;
    sets[2].Set.Name = "FAR";
    sets[2].Set.Elements.Epoch = 56001.0; // 2056
    sets[2].Line = 7;
    // At the epoch itself a set dated a day later is not yet beyond a day.
    EXPECT_EQ(FutureEpochTexts(sets, epoch), (std::vector<std::string>{
        "line 7: \"FAR\" has an epoch 12156.5 days ahead of the clock; it is used, but its source or this clock is wrong"}));
    // An hour earlier puts TOMORROW more than a day ahead, so two sets are reported.
    EXPECT_EQ(FutureEpochTexts(sets, epoch - 3600).size(), 2u);
    // The LL suffix makes 86400 × 40000, about 3.5 billion, a long long product instead of
    // overflowing int. At that clock no epoch is ahead.
    EXPECT_TRUE(FutureEpochTexts(sets, epoch + 86400 * 40000LL).empty());
}

} // namespace
