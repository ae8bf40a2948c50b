// Reading element-set files into the table, the field columns, and selecting a satellite.
#include "track/elementfields.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "samplesets.h"

#include <gtest/gtest.h>

namespace {

const std::string AoName = "AO-7";
const std::string AoLine1 = "1 07530U 74089B   22262.12345678 -.00000041  00000-0  11455-3 0  9991";
const std::string AoLine2 = "2 07530 101.8426 240.5516 0012094  98.2417 325.0288 12.53687404189710";

// Three sets in three-line form, each line ended by `eol`.
std::string ThreeSets(const std::string &eol)
{
    std::string text;
    for (const std::string *line : {&IssName, &IssLine1, &IssLine2, &AoName, &AoLine1, &AoLine2})
        text += *line + eol;
    return text + "ZETA SAT" + eol + IssLine1 + eol + IssLine2 + eol;
}

struct Read {
    ElementTable table;
    ElementReadResult result;
};

Read ReadText(const std::string &content)
{
    Read r;
    r.result = ReadElementSets(content, r.table);
    return r;
}

TEST(ReadElementSets, SameTableForEveryLayout)
{
    const Read reference = ReadText(ThreeSets("\n"));
    const std::vector<std::string> names = {IssName, AoName, "ZETA SAT"};
    ASSERT_TRUE(reference.result.FillList);
    EXPECT_EQ(reference.result.Names, names);
    EXPECT_EQ(reference.result.SetsRead, 3);
    EXPECT_EQ(reference.result.Stop, ElementReadStop::None);

    std::string missingLastBreak = ThreeSets("\n");
    missingLastBreak.pop_back();
    std::string blankLines = ThreeSets("\n");
    blankLines.insert(blankLines.find(AoName), "\n\n   \n\n\n");
    blankLines.insert(0, "\n");
    const std::string cases[] = {
        ThreeSets("\r\n"),
        missingLastBreak,
        blankLines,
        ThreeSets("\n\n"),
        ThreeSets("\n\n\n"),
        ThreeSets("\r\n\r\n"),
        "  " + ThreeSets("\n") + "   \n",
    };
    for (const std::string &content : cases) {
        const Read r = ReadText(content);
        EXPECT_TRUE(r.result.FillList);
        EXPECT_EQ(r.result.Names, names);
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

    const ElementSet &ao = r.table.Record(2);
    EXPECT_EQ(ao.NoradNumber, "07530");  // leading zero kept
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
    const Case cases[] = {
        // Some sources put "0 " before the name: it stays part of the name.
        {"0 ISS (ZARYA)\n" + IssLine1 + "\n" + IssLine2 + "\n", "0 ISS (ZARYA)", true},
        {"   ISS (ZARYA)  \n" + IssLine1 + "\n" + IssLine2, "ISS (ZARYA)", true},
        // A stray carriage return is not part of the name.
        {"ISS\r (ZARYA)\r\r\n" + IssLine1, "ISS (ZARYA)", true},
        // Element lines go to the record of the last name line above them.
        {"FIRST\nSECOND\n" + IssLine1, "FIRST", false},
    };
    for (const Case &c : cases) {
        const Read r = ReadText(c.content);
        ASSERT_TRUE(r.result.FillList) << c.content;
        EXPECT_EQ(r.table.Record(1).Name, c.name);
        EXPECT_EQ(r.table.Record(1).Line1.empty(), !c.hasElements) << c.content;
    }
}

TEST(ReadElementSets, LaterElementLineOverwritesEarlier)
{
    const Read r = ReadText(IssName + "\n" + IssLine1 + "\n" + IssLine2 + "\n" + AoLine2 + "\n");
    EXPECT_EQ(r.table.Record(1).Line2, AoLine2);
    EXPECT_EQ(r.table.Record(1).Elements.Inclination, 101.8426);
    EXPECT_EQ(r.table.Record(1).NoradNumber, "25544");
}

TEST(ReadElementSets, EarlyStops)
{
    std::string cutFirstLine = ThreeSets("\n");
    cutFirstLine.replace(cutFirstLine.find(AoLine1), AoLine1.size(), AoLine1.substr(0, 64));
    struct Case {
        const char *what;
        std::string content;
        ElementReadStop stop;
        int line;
        int setsRead;
    };
    const Case cases[] = {
        {"bare two-line sets", IssLine1 + "\n" + IssLine2 + "\n", ElementReadStop::ElementLineBeforeName, 1, 0},
        {"second line first", "\n\n" + IssLine2 + "\n", ElementReadStop::ElementLineBeforeName, 3, 0},
        {"name beginning \"1 \"", "1 SAT\n" + IssLine1, ElementReadStop::ElementLineBeforeName, 1, 0},
        {"first line cut before column 66", cutFirstLine, ElementReadStop::BadElementNumber, 5, 2},
        {"no number in columns 66-68", IssName + "\n" + IssLine1.substr(0, 65) + "x99",
         ElementReadStop::BadElementNumber, 2, 1},
    };
    for (const Case &c : cases) {
        const Read r = ReadText(c.content);
        EXPECT_FALSE(r.result.FillList) << c.what;
        EXPECT_TRUE(r.result.Names.empty()) << c.what;
        EXPECT_EQ(r.result.Stop, c.stop) << c.what;
        EXPECT_EQ(r.result.StopLine, c.line) << c.what;
        EXPECT_EQ(r.result.SetsRead, c.setsRead) << c.what;
    }
    // What was read before the stop stays in the table, the cut line's leading fields included.
    const Read cut = ReadText(cutFirstLine);
    EXPECT_EQ(cut.table.Record(1).Name, IssName);
    EXPECT_EQ(cut.table.Record(2).NoradNumber, "07530");
    EXPECT_EQ(cut.table.Record(2).Line2, "");
}

TEST(ReadElementSets, FullTableStillListsItsSets)
{
    std::string content;
    for (int n = 1; n <= ElementTable::Capacity + 1; ++n)
        content += "SAT " + std::to_string(n) + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n";
    const Read r = ReadText(content);
    EXPECT_EQ(r.result.Stop, ElementReadStop::TableFull);
    EXPECT_EQ(r.result.StopLine, 3 * ElementTable::Capacity + 1);
    EXPECT_EQ(r.result.SetsRead, ElementTable::Capacity);
    ASSERT_TRUE(r.result.FillList);
    ASSERT_EQ(r.result.Names.size(), static_cast<std::size_t>(ElementTable::Capacity));
    EXPECT_EQ(r.result.Names.back(), "SAT 1000");
    EXPECT_EQ(r.table.Record(ElementTable::Capacity).Line2, IssLine2);
    EXPECT_FALSE(SelectElementSet(r.table, "SAT 1001"));
}

TEST(ReadElementSets, EmptyFileGivesEmptyList)
{
    const Read r = ReadText("");
    EXPECT_TRUE(r.result.FillList);
    EXPECT_TRUE(r.result.Names.empty());
    EXPECT_EQ(r.result.SetsRead, 0);
}

TEST(ElementFields, DecimalReader)
{
    struct Case {
        const char *text;
        double expected;
    };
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
    for (const char *bad : {"", "   ", "9a9", "1.5", "-", "x"})
        EXPECT_FALSE(ReadWholeNumber(bad)) << '"' << bad << '"';
    EXPECT_EQ(Columns("1 25544U", 3, 7), "25544");
    EXPECT_EQ(Columns("1 255", 3, 7), "255");
    EXPECT_EQ(Columns("1 ", 3, 7), "");
}

TEST(SelectElementSet, ByExactName)
{
    const Read r = ReadText(ThreeSets("\n") + "ISS (ZARYA)\n" + AoLine1 + "\n" + AoLine2 + "\n");
    const auto iss = SelectElementSet(r.table, IssName);
    ASSERT_TRUE(iss);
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
    const auto chosen = SelectElementSet(table, "");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->SatName, "");
    EXPECT_EQ(chosen->NoradId, "");
    EXPECT_EQ(chosen->CurrentElements.MeanMotion, 0);
    EXPECT_EQ(chosen->CurrentElements.Epoch, 0);
}

} // namespace
