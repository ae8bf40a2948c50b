// Downloaded element-set texts: which sets count, and why a text offers none.
#include "track/elementcheck.h"
#include "checkedsets.h"

#include <gtest/gtest.h>

namespace {

// Short aliases for the hand-checked lines of checkedsets.h. Being references, they name those
// strings rather than hold copies of them.
const std::string &Iss1 = CheckedIss1;
const std::string &Iss2 = CheckedIss2;
const std::string &Ao7_1 = CheckedAo7_1;
const std::string &Ao7_2 = CheckedAo7_2;
// Two minus signs in the first line.
const std::string Old1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
// Old1 and Old2 both end in 7, and the checksum test expects 7 for each, so this pair with its
// negative fields is one valid set.
const std::string Old2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

// Uses ThreeLineSet's default ending, so each of the three lines built here ends in "\r\n".
std::string Set(const std::string &name, const std::string &l1, const std::string &l2)
{
    return ThreeLineSet(name, l1, l2);
}

// Index 68 is column 69, the checksum digit. Writing a digit other than the correct one makes a
// set fail on its checksum alone. The line needs at least 69 characters.
std::string WithLastDigit(std::string line, char digit)
{
    line[68] = digit;
    return line;
}

TEST(ElementLineChecksum, DigitsAddUpAndMinusCountsOne)
{
    EXPECT_EQ(ElementLineChecksum(Iss1), 6);
    EXPECT_EQ(ElementLineChecksum(Iss2), 3);
    EXPECT_EQ(ElementLineChecksum(Old1), 7);  // two minus signs
    EXPECT_EQ(ElementLineChecksum(Old2), 7);
    // The digit 1 adds 1 and each of the two minus signs adds 1, giving 3. The letter, the plus
    // sign, the dot and the blank add nothing.
    EXPECT_EQ(ElementLineChecksum("1 -A+.-"), 3);
}

// One downloaded text and what CheckElementSets should make of it. The fault, the names of the
// accepted sets in their order, and how many entries land in Skipped.
struct CheckCase {
    const char *what;
    std::string text;
    ElementCheckFault fault;
    std::vector<std::string> names;  // of the valid sets, in order
    int rejected;
};

// Each row of the table below runs as a test of its own.
class CheckElementSetsTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckElementSetsTable, ValidSetsAndFault)
{
    const CheckCase &c = GetParam();
    const ElementCheckResult r = CheckElementSets(c.text);
    EXPECT_EQ(r.Fault, c.fault) << c.what;
    std::vector<std::string> names;
    for (const CheckedElementSet &set : r.Valid)
        names.push_back(set.Set.Name);
    EXPECT_EQ(names, c.names) << c.what;
    // A fault of None can come with skipped sets, and a refused text can still list complete sets,
    // so the three results are checked apart.
    EXPECT_EQ(r.Skipped.size(), std::size_t(c.rejected)) << c.what;
}

// Two good sets with "\r\n" endings, also used as the body of the HTML case and cut short for the
// truncation cases.
const std::string Two = Set("ISS (ZARYA)", Iss1, Iss2) + Set("AO-7", Ao7_1, Ao7_2);
using F = ElementCheckFault;

// Test names are built from the row index because the descriptions hold blanks and other
// characters a test name may not. An HTML page yields no sets and no skips even with Two inside
// it.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckElementSetsTable,
    ::testing::Values(
        CheckCase{"two good sets", Two, F::None, {"ISS (ZARYA)", "AO-7"}, 0},
        CheckCase{"bare line feeds, blank lines, trailing blanks, no final break",
                  "\n  ISS (ZARYA)  \n" + Iss1 + "  \n\n" + Iss2 + "\nAO-7\n" + Ao7_1 + "\n" + Ao7_2, F::None,
                  {"ISS (ZARYA)", "AO-7"}, 0},
        CheckCase{"minus signs", Set("OLD", Old1, Old2), F::None, {"OLD"}, 0},
        CheckCase{"bad checksum in line 1 drops that set", Set("BAD", WithLastDigit(Iss1, '5'), Iss2) + Set("AO-7", Ao7_1, Ao7_2),
                  F::None, {"AO-7"}, 1},
        CheckCase{"bad checksum in line 2 drops that set", Set("AO-7", Ao7_1, WithLastDigit(Ao7_2, '0')) + Set("ISS", Iss1, Iss2),
                  F::None, {"ISS"}, 1},
        CheckCase{"only bad checksums", Set("BAD", WithLastDigit(Iss1, '0'), Iss2), F::NoValidSet, {}, 1},
        CheckCase{"lines of two satellites mixed", Set("MIX", Iss1, Ao7_2) + Set("AO-7", Ao7_1, Ao7_2), F::None, {"AO-7"}, 1},
        CheckCase{"lines swapped", Set("SWAP", Iss2, Iss1) + Set("AO-7", Ao7_1, Ao7_2), F::None, {"AO-7"}, 1},
        CheckCase{"a set without its second line", "LOST\r\n" + Iss1 + "\r\n" + Set("AO-7", Ao7_1, Ao7_2), F::None, {"AO-7"}, 1},
        CheckCase{"bare two-line sets", Iss1 + "\n" + Iss2 + "\n" + Ao7_1 + "\n" + Ao7_2 + "\n", F::NoNameLines, {}, 2},
        CheckCase{"empty", "", F::Empty, {}, 0},
        CheckCase{"blanks only", " \r\n\r\n\t\n", F::Empty, {}, 0},
        CheckCase{"html page", "<!DOCTYPE html>\n<html><body>" + Two + "</body></html>", F::HtmlPage, {}, 0},
        CheckCase{"html without doctype", "\n<HTML>\n<head><title>404</title></head></HTML>\n", F::HtmlPage, {}, 0},
        CheckCase{"error text", "Error: no GP data found\r\n", F::NoElementLines, {}, 1},
        // A cut text is refused as a download, yet its complete sets are sets.
        CheckCase{"cut inside the last element line", Two.substr(0, Two.size() - 20), F::Truncated, {"ISS (ZARYA)"}, 1},
        CheckCase{"cut after a name line", Two + "FO-29\r\n", F::Truncated, {"ISS (ZARYA)", "AO-7"}, 1},
        CheckCase{"cut after a first element line", Two + "FO-29\r\n" + Iss1 + "\r\n", F::Truncated,
                  {"ISS (ZARYA)", "AO-7"}, 1}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return "case" + std::to_string(info.index); });

// The name loses its surrounding blanks and the first element line its trailing blank. Line is the
// text line of the name, counted from 1.
TEST(CheckElementSets, KeepsTheLinesAsTheyStand)
{
    const ElementCheckResult r = CheckElementSets("  ISS (ZARYA) \r\n" + Iss1 + " \r\n" + Iss2 + "\r\n");
    ASSERT_EQ(r.Valid.size(), 1u);
    EXPECT_EQ(r.Valid[0].Set.Name, "ISS (ZARYA)");
    EXPECT_EQ(r.Valid[0].Set.Line1, Iss1);
    EXPECT_EQ(r.Valid[0].Set.Line2, Iss2);
    EXPECT_EQ(r.Valid[0].Line, 1);
}

} // namespace
