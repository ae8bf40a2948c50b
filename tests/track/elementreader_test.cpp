// Reading element-set files into the table, the field columns, and selecting a satellite.
#include "track/elementfields.h"
#include "track/elementlines.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "samplesets.h"

#include <gtest/gtest.h>

namespace {

// AO-7's lines differ from those in checkedsets.h. The bad sets below are built from these by
// changing columns.
const std::string AoName = "AO-7";
const std::string AoLine1 = "1 07530U 74089B   22262.12345678 -.00000041  00000-0  11455-3 0  9998";
const std::string AoLine2 = "2 07530 101.8426 240.5516 0012094  98.2417 325.0288 12.53687404189713";

// Three sets in three-line form, each line ended by `eol`.
std::string ThreeSets(const std::string &eol)
{
    // ISS and AO-7 come first, then "ZETA SAT" with ISS's element lines. That third set is
    // accepted, since duplicates are judged by name, not by elements.
    std::string text;
    for (const std::string *line : {&IssName, &IssLine1, &IssLine2, &AoName, &AoLine1, &AoLine2})
        text += *line + eol;
    return text + "ZETA SAT" + eol + IssLine1 + eol + IssLine2 + eol;
}

// ReadElementSets fills the table it is given and returns a summary, so both are kept together for
// the checks.
struct Read {
    ElementTable table;
    ElementReadResult result;
};

// Every call starts from a default-built table, so no test sees sets from another.
Read ReadText(const std::string &content)
{
    Read r;
    r.result = ReadElementSets(content, r.table);
    return r;
}

TEST(ReadElementSets, SameTableForEveryLayout)
{
    // The line-feed text is the reference. Every other layout must give the same names and the
    // same records 1 to 4, and record 4 checks that no layout adds a set.
    const Read reference = ReadText(ThreeSets("\n"));
    const std::vector<std::string> names = {IssName, AoName, "ZETA SAT"};
    EXPECT_EQ(reference.result.Names, names);
    EXPECT_EQ(reference.result.SetsRead, 3);
    EXPECT_TRUE(reference.result.Skipped.empty());

    // Drops the final line feed so the last element line ends the text.
    std::string missingLastBreak = ThreeSets("\n");
    missingLastBreak.pop_back();
    std::string blankLines = ThreeSets("\n");
    // Blank and blank-only lines go before the AO-7 name line, and one more goes at the very
    // start.
    blankLines.insert(blankLines.find(AoName), "\n\n   \n\n\n");
    blankLines.insert(0, "\n");
    // The layouts cover "\r\n", doubled and tripled endings, surrounding blanks, "\r" alone and a
    // byte-order mark before the first name.
    const std::string cases[] = {
        ThreeSets("\r\n"),
        missingLastBreak,
        blankLines,
        ThreeSets("\n\n"),
        ThreeSets("\n\n\n"),
        ThreeSets("\r\n\r\n"),
        "  " + ThreeSets("\n") + "   \n",
        ThreeSets("\r"),               // carriage returns alone
        "\xEF\xBB\xBF" + ThreeSets("\r\n"), // a UTF-8 byte-order mark
    };
    for (const std::string &content : cases) {
        const Read r = ReadText(content);
        EXPECT_TRUE(r.result.Skipped.empty()) << content;
        EXPECT_EQ(r.result.Names, names);
        // Records are numbered from 1.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(r.table.Record(n), reference.table.Record(n)) << "record " << n << " of\n" << content;
    }
}

TEST(ReadElementSets, FieldColumns)
{
    const Read r = ReadText(ThreeSets("\n"));
    const ElementSet &iss = r.table.Record(1);
    EXPECT_EQ(iss.Name, IssName);
    EXPECT_EQ(iss.Line1, IssLine1);
    EXPECT_EQ(iss.Line2, IssLine2);
    // The catalogue number stays text, so "07530" below keeps its leading zero.
    EXPECT_EQ(iss.NoradNumber, "25544");
    EXPECT_EQ(iss.Elements.Epoch, 22262.51782528);
    EXPECT_EQ(iss.Elements.MeanMotionDot, 0.00002182);
    EXPECT_EQ(iss.ElementNumber, 999);
    EXPECT_EQ(iss.Elements.Inclination, 51.6416);
    EXPECT_EQ(iss.Elements.RaanAtEpoch, 191.3609);
    EXPECT_EQ(iss.Elements.Eccentricity, 0.0006703);
    EXPECT_EQ(iss.Elements.ArgPerigeeAtEpoch, 325.0288);
    EXPECT_EQ(iss.Elements.MeanAnomalyAtEpoch, 140.3279);
    EXPECT_EQ(iss.Elements.MeanMotion, 15.50120801);
    EXPECT_EQ(iss.Elements.RevAtEpoch, 35981);
    // " 46269-4" has an implied decimal point before its digits, so it reads as 0.46269 times ten
    // to the power -4.
    EXPECT_EQ(iss.Elements.Bstar, 0.46269e-4);
    EXPECT_EQ(iss.Elements.MeanMotionDDot, 0);
    // The two-digit launch year is widened: "98067A" becomes "1998-067A" and, below, "74089B"
    // becomes "1974-089B".
    EXPECT_EQ(iss.ObjectId, "1998-067A");
    EXPECT_EQ(iss.Classification, "U");
    EXPECT_EQ(iss.EphemerisType, 0);

    const ElementSet &ao = r.table.Record(2);
    EXPECT_EQ(ao.NoradNumber, "07530");  // leading zero kept
    EXPECT_EQ(ao.ObjectId, "1974-089B");
    EXPECT_EQ(ao.Elements.Bstar, 0.11455e-3);
    EXPECT_EQ(ao.Elements.MeanMotionDot, -0.00000041);
    EXPECT_EQ(ao.Elements.Eccentricity, 0.0012094);
    EXPECT_EQ(ao.Elements.ArgPerigeeAtEpoch, 98.2417);
    EXPECT_EQ(ao.Elements.MeanAnomalyAtEpoch, 325.0288);  // all four decimals
    EXPECT_EQ(ao.Elements.RevAtEpoch, 18971);
    // Records that no name line reached stay empty.
    EXPECT_EQ(r.table.Record(4), ElementSet{});
    EXPECT_EQ(r.table.Record(ElementTable::Capacity), ElementSet{});
}

TEST(ReadElementSets, NameLines)
{
    struct Case {
        std::string content;
        std::string name;
        bool hasElements;
    };
    // Only the name is checked here, not whether other lines were skipped. Trailing tabs after
    // element lines are accepted as well.
    const Case cases[] = {
        // Some sources put "0 " before the name: it stays part of the name.
        {"0 ISS (ZARYA)\n" + IssLine1 + "\n" + IssLine2 + "\n", "0 ISS (ZARYA)", true},
        {"   ISS (ZARYA)  \n" + IssLine1 + "\n" + IssLine2, "ISS (ZARYA)", true},
        // Blanks and tabs around a name are not part of it.
        {"\t ISS (ZARYA)\t\n" + IssLine1 + "\t\n" + IssLine2, "ISS (ZARYA)", true},
        // A name line without element lines is no set: the set is the last name line's.
        {"FIRST\nSECOND\n" + IssLine1 + "\n" + IssLine2, "SECOND", true},
    };
    for (const Case &c : cases) {
        const Read r = ReadText(c.content);
        ASSERT_EQ(r.result.Names.size(), 1u) << c.content;
        EXPECT_EQ(r.table.Record(1).Name, c.name);
        // A filled Line1 shows that the record took its element lines and not just a name.
        EXPECT_EQ(r.table.Record(1).Line1.empty(), !c.hasElements) << c.content;
    }
}

// `line` with columns from `first` (counted from 1) replaced by `text` and its checksum made right
// again, so that only the change itself is at fault.
std::string Changed(std::string line, int first, const std::string &text)
{
    // The argument first counts from 1, and the replacement keeps the line's length while it stays
    // within 69 columns. The checksum digit is then written from the changed line.
    line.replace(static_cast<std::size_t>(first - 1), text.size(), text);
    line[68] = static_cast<char>('0' + ElementLineChecksum(line));
    return line;
}

// One bad set between good ones is skipped with its line and reason; the others are listed.
TEST(ReadElementSets, BadSetIsSkippedAndTheRestUsed)
{
    struct Case {
        const char *what;
        std::string first, second; // AO-7's element lines, or "" to leave one out
        int line;                  // the line named
        const char *reason;
    };
    // AO-7's first line gets a checksum digit of 0; its digits give 8, as the expected reason
    // states.
    std::string badChecksum = AoLine1;
    badChecksum[68] = '0';
    const Case cases[] = {
        {"element number cut off", AoLine1.substr(0, 66), AoLine2, 5, "first element line is cut short (66 of 69 columns)"},
        {"wrong checksum", badChecksum, AoLine2, 5, "checksum of the first element line is wrong (it says 0, its digits give 8)"},
        {"no second element line", AoLine1, "", 5, "the second element line is missing"},
        {"no first element line", "", AoLine2, 5, "the first element line is missing"},
        {"mean motion 0", AoLine1, Changed(AoLine2, 53, " 0.00000000"), 6, "mean motion is 0"},
        {"mean motion 99.99", AoLine1, Changed(AoLine2, 53, "99.99000000"), 6, "mean motion 99.99000000 is out of range"},
        {"garbled mean motion", AoLine1, Changed(AoLine2, 53, "12.5368740O"), 6, "mean motion \"12.5368740O\" is not a number"},
        {"eccentricity 0.999", AoLine1, Changed(Changed(AoLine2, 27, "9990000"), 53, " 1.00273791"), 6,
         "perigee 6336 km below the Earth's surface"},
        {"inclination 181", AoLine1, Changed(AoLine2, 9, "181.0000"), 6, "inclination 181.0000 is out of range"},
        {"catalogue numbers differ", AoLine1, Changed(AoLine2, 3, "07531"), 6, "catalogue number 07531 differs"},
        {"epoch day 0", Changed(AoLine1, 19, "22000.12345678"), AoLine2, 5, "epoch day 000.12345678 is out of range"},
        {"fields run together", Changed(AoLine1, 33, "1"), AoLine2, 5, "no blank in column 33"},
    };
    for (const Case &c : cases) {
        // AO-7 sits between two good sets. An empty string in the case leaves that element line
        // out entirely instead of writing a blank line.
        std::string content = IssName + "\n" + IssLine1 + "\n" + IssLine2 + "\n" + AoName + "\n";
        for (const std::string *line : {&c.first, &c.second})
            content += line->empty() ? "" : *line + "\n";
        content += "ZETA SAT\n" + IssLine1 + "\n" + IssLine2 + "\n";
        const Read r = ReadText(content);
        // ZETA SAT lands in record 2, so a skipped set takes no table slot.
        EXPECT_EQ(r.result.Names, (std::vector<std::string>{IssName, "ZETA SAT"})) << c.what;
        ASSERT_EQ(r.result.Skipped.size(), 1u) << c.what;
        const SkippedElementSet &skipped = r.result.Skipped[0];
        EXPECT_EQ(skipped.Line, c.line) << c.what;
        EXPECT_EQ(skipped.Name, AoName) << c.what;
        // The reason is matched as a substring, so its full text may say more.
        EXPECT_NE(skipped.Reason.find(c.reason), std::string::npos) << c.what << ": " << skipped.Reason;
        EXPECT_EQ(r.table.Record(2).Name, "ZETA SAT") << c.what;
    }
}

TEST(ReadElementSets, LinesThatAreNoSet)
{
    struct Case {
        const char *what;
        std::string content;
        std::vector<std::string> names;
        std::string skipped; // SkippedSetText of the one line skipped
    };
    // The ISS set in three lines with line feeds, the base of most cases.
    const std::string iss = IssName + "\n" + IssLine1 + "\n" + IssLine2 + "\n";
    const Case cases[] = {
        {"bare two-line sets", "\n" + IssLine1 + "\n" + IssLine2 + "\n" + iss, {IssName},
         "line 2: element lines skipped: element lines without a name line above them"},
        // A pair without its name line is skipped alone: the sets on both sides stay.
        {"an element line too many", iss + AoLine2 + "\n" + AoName + "\n" + AoLine1 + "\n" + AoLine2, {IssName, AoName},
         "line 4: element lines skipped: element lines without a name line above them"},
        {"a set without its name line", iss + AoLine1 + "\n" + AoLine2 + "\nZETA SAT\n" + IssLine1 + "\n" + IssLine2,
         {IssName, "ZETA SAT"}, "line 4: element lines skipped: element lines without a name line above them"},
        {"a name line and three element lines", AoName + "\n" + AoLine1 + "\n" + AoLine1 + "\n" + AoLine2 + "\n" + iss,
         {IssName}, "line 4: \"AO-7\" skipped: more than two element lines"},
        {"a name beginning \"1 \"", "1 SAT\n" + iss, {IssName},
         "line 1: element lines skipped: element lines without a name line above them"},
        {"a name without element lines", "HEADER\n" + iss, {IssName},
         "line 1: \"HEADER\" skipped: no element lines follow the name"},
        // Of two sets with one name the first is used, and the second is told once however often it comes.
        {"a duplicate name", iss + iss + IssName + "\n" + AoLine1 + "\n" + AoLine2 + "\n", {IssName},
         "line 4: \"ISS (ZARYA)\" skipped: a second set of this name; the first (line 1) is used"},
    };
    for (const Case &c : cases) {
        const Read r = ReadText(c.content);
        EXPECT_EQ(r.result.Names, c.names) << c.what;
        ASSERT_EQ(r.result.Skipped.size(), 1u) << c.what;
        EXPECT_EQ(SkippedSetText(r.result.Skipped[0]), c.skipped) << c.what;
    }
    // The duplicate's first set is the one in the table.
    const Read twice = ReadText(iss + IssName + "\n" + AoLine1 + "\n" + AoLine2 + "\n");
    EXPECT_EQ(twice.table.Record(1).NoradNumber, "25544");
    EXPECT_EQ(twice.table.Record(2), ElementSet{});
}

// A set whose element number is blank is still a set; the number reads as 0.
TEST(ReadElementSets, BlankElementNumberIsUsed)
{
    // Columns 65 to 68 hold the element number. ReadWholeNumber refuses blanks, yet the reader
    // takes this blank field as 0 and keeps the set.
    const Read r = ReadText(AoName + "\n" + Changed(AoLine1, 65, "    ") + "\n" + AoLine2 + "\n");
    ASSERT_EQ(r.result.Names, std::vector<std::string>{AoName});
    EXPECT_EQ(r.table.Record(1).ElementNumber, 0);
}

TEST(ReadElementSets, FullTableStillListsItsSets)
{
    // Capacity + 1 sets of three lines each. The first line not read is the name line of the extra
    // set, 3 × Capacity + 1. The expected last name "SAT 1000" ties this test to a capacity of
    // 1000.
    std::string content;
    for (int n = 1; n <= ElementTable::Capacity + 1; ++n)
        content += "SAT " + std::to_string(n) + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n";
    const Read r = ReadText(content);
    EXPECT_EQ(r.result.FirstIgnoredLine, 3 * ElementTable::Capacity + 1);
    EXPECT_EQ(r.result.SetsRead, ElementTable::Capacity);
    ASSERT_EQ(r.result.Names.size(), static_cast<std::size_t>(ElementTable::Capacity));
    EXPECT_EQ(r.result.Names.back(), "SAT 1000");
    EXPECT_EQ(r.table.Record(ElementTable::Capacity).Line2, IssLine2);
    // The set past the capacity is not in the table, so it cannot be selected.
    EXPECT_FALSE(SelectElementSet(r.table, "SAT 1001"));
}

TEST(ReadElementSets, EmptyFileGivesEmptyList)
{
    const Read r = ReadText("");
    EXPECT_TRUE(r.result.Names.empty());
    EXPECT_TRUE(r.result.Skipped.empty());
    EXPECT_EQ(r.result.SetsRead, 0);
}

TEST(ElementFields, DecimalReader)
{
    struct Case {
        const char *text;
        double expected;
    };
    // ReadDecimal skips leading blanks and reads as much of a number as fits. "1.2.3" gives 1.2
    // and "12.5abc" gives 12.5. It gives 0 when nothing is read, as for "." or a sign followed by
    // a blank.
    const Case cases[] = {
        {" .00002182", 0.00002182}, {"-.00002182", -0.00002182}, {"+1.5", 1.5},
        {"  12.5abc", 12.5},        {"1.2.3", 1.2},              {"5.", 5},
        {"abc", 0},                 {"", 0},                     {".", 0},
        {"- 5", 0},                 {"0.0006703", 0.0006703},    {"325.0288", 325.0288},
        {"22262.51782528 ", 22262.51782528},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadDecimal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ElementFields, WholeNumberAndColumns)
{
    EXPECT_EQ(ReadWholeNumber("999"), 999);
    EXPECT_EQ(ReadWholeNumber("  9"), 9);
    EXPECT_EQ(ReadWholeNumber("-12"), -12);
    // A whole number must fill the field apart from leading blanks: an empty field, blanks only,
    // trailing characters, a fraction or a lone sign give no value.
    for (const char *bad : {"", "   ", "9a9", "1.5", "-", "x"})
        EXPECT_FALSE(ReadWholeNumber(bad)) << '"' << bad << '"';
    // Columns takes columns first to last, counted from 1 and inclusive, and cuts them short at
    // the end of the text.
    EXPECT_EQ(Columns("1 25544U", 3, 7), "25544");
    EXPECT_EQ(Columns("1 255", 3, 7), "255");
    EXPECT_EQ(Columns("1 ", 3, 7), "");
}

TEST(SelectElementSet, ByExactName)
{
    // A second "ISS (ZARYA)" set with AO-7's lines follows. Selection matches the exact,
    // case-sensitive name and gives ISS's own elements.
    const Read r = ReadText(ThreeSets("\n") + "ISS (ZARYA)\n" + AoLine1 + "\n" + AoLine2 + "\n");
    const auto iss = SelectElementSet(r.table, IssName);
    ASSERT_TRUE(iss);
    // SatName drops the blanks of the name: "ISS (ZARYA)" becomes "ISS(ZARYA)".
    EXPECT_EQ(iss->SatName, "ISS(ZARYA)");
    EXPECT_EQ(iss->NoradId, "25544");  // the first of two records with that name
    const OrbitalElements expected = IssElements();
    const OrbitalElements &e = iss->CurrentElements;
    EXPECT_EQ(e.Epoch, expected.Epoch);
    EXPECT_EQ(e.Inclination, expected.Inclination);
    EXPECT_EQ(e.RaanAtEpoch, expected.RaanAtEpoch);
    EXPECT_EQ(e.Eccentricity, expected.Eccentricity);
    EXPECT_EQ(e.ArgPerigeeAtEpoch, expected.ArgPerigeeAtEpoch);
    EXPECT_EQ(e.MeanAnomalyAtEpoch, expected.MeanAnomalyAtEpoch);
    EXPECT_EQ(e.MeanMotion, expected.MeanMotion);
    EXPECT_EQ(e.MeanMotionDot, expected.MeanMotionDot);
    EXPECT_EQ(e.RevAtEpoch, expected.RevAtEpoch);

    EXPECT_EQ(SelectElementSet(r.table, "ZETA SAT")->SatName, "ZETASAT");
    EXPECT_FALSE(SelectElementSet(r.table, "iss (zarya)"));
    EXPECT_FALSE(SelectElementSet(r.table, "NO SUCH SAT"));
}

TEST(SelectElementSet, EmptyNameOnEmptyTableSelectsNothingToTrack)
{
    const ElementTable table;
    // An empty name on an empty table still gives a choice, with empty texts and zero elements.
    const auto chosen = SelectElementSet(table, "");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->SatName, "");
    EXPECT_EQ(chosen->NoradId, "");
    EXPECT_EQ(chosen->CurrentElements.MeanMotion, 0);
    EXPECT_EQ(chosen->CurrentElements.Epoch, 0);
}

} // namespace
