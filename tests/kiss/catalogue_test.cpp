/*
 * Tests lookup, generation and checking of catalogue lines, which hold semicolon-separated fields:
 * a satellite name, a host, a port and a program command. FindCatalogueLine returns the fields of
 * the first line whose name matches once blanks are removed. Lines made by MakeCatalogue must be
 * found again by that lookup. CheckCatalogue reports missing programs and then names not listed in
 * the element sets, and ends with a one-line verdict of counts.
 */
#include "kiss/catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The program path MakeCatalogue writes on every line.
const char *const Sm = "D:\\Amateurfunk\\Soundmodem18\\hs_soundmodem.exe";

struct FindCase {
    const char *name;
    QByteArray content;
    const char *satName;
    QStringList expected; // empty: no match
};

class FindCatalogueLineTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindCatalogueLineTest, FindsTheFirstLineNamingTheSatellite)
{
    const FindCase &c = GetParam();
    // The name is passed as UTF-8, while the content is given as raw bytes.
    const auto found = FindCatalogueLine(c.content, QString::fromUtf8(c.satName));
    if (c.expected.isEmpty())
        EXPECT_FALSE(found.has_value());
    else
        EXPECT_EQ(found.value_or(QStringList{}), c.expected);
}

// The cases set the rules. CR LF, bare LF and bare CR all end lines, and empty lines are skipped.
// Blanks are ignored when comparing but kept in the returned name. Case matters, and the first of
// duplicate lines wins. At most four fields come back, and fewer if the line has fewer. An empty
// name matches nothing, and bytes that are not UTF-8 are read as Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Lines, FindCatalogueLineTest,
    ::testing::Values(
        FindCase{"Exact", "AO-7;h1;1;c1\r\nFO-29;h2;2;c2\r\n", "FO-29", {"FO-29", "h2", "2", "c2"}},
        FindCase{"BlanksInLine", "FUNCUBE-1 (AO-73);h;8100;sm\r\n", "FUNCUBE-1(AO-73)",
                 {"FUNCUBE-1 (AO-73)", "h", "8100", "sm"}},
        FindCase{"TrailingBlank", "FO-29 ;h;1;c\r\n", "FO-29", {"FO-29 ", "h", "1", "c"}},
        FindCase{"CaseDiffers", "fo-29;h;1;c\r\n", "FO-29", {}},
        FindCase{"FirstOfDuplicates", "FO-29;first;1;c\r\nFO-29;second;2;c\r\n", "FO-29", {"FO-29", "first", "1", "c"}},
        FindCase{"EmptyLinesAndBareLf", "\r\n\nAO-7;h1;1;c1\n\nFO-29;h2;2;c2", "FO-29", {"FO-29", "h2", "2", "c2"}},
        FindCase{"BareCr", "AO-7;h1;1;c1\rFO-29;h2;2;c2\r", "FO-29", {"FO-29", "h2", "2", "c2"}},
        FindCase{"FieldsAfterTheFourthIgnored", "FO-29;h;1;c;extra;more\r\n", "FO-29", {"FO-29", "h", "1", "c"}},
        FindCase{"ShortLineGivesItsFields", "FO-29;h;1\r\n", "FO-29", {"FO-29", "h", "1"}},
        FindCase{"NoMatch", "AO-7;h;1;c\r\n", "FO-29", {}},
        FindCase{"EmptyNameMatchesNothing", "  ;h;1;c\r\n", "", {}},
        FindCase{"Latin1Bytes", "SAT\xe9;h;1;c\r\n", "SAT\xc3\xa9", {"SAT\u00e9", "h", "1", "c"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MakeCatalogue, WritesOneLinePerNameAndNothingForNone)
{
    EXPECT_TRUE(MakeCatalogue({}).isEmpty());
    // Each name gets host localhost, port 8100 and the same program, and each line ends in CR LF.
    const QByteArray made = MakeCatalogue({"AO-7", "FUNCUBE-1 (AO-73)", "ZR-1"});
    EXPECT_EQ(made.toStdString(), std::string("AO-7;localhost;8100;") + Sm + "\r\n"
                                      + "FUNCUBE-1 (AO-73);localhost;8100;" + Sm + "\r\n"
                                      + "ZR-1;localhost;8100;" + Sm + "\r\n");
    // Selection looks satellites up by their names without blanks; the made lines must be found.
    const auto found = FindCatalogueLine(made, "FUNCUBE-1(AO-73)");
    ASSERT_TRUE(found.has_value());
    // The found line gives back the name with its blank, as written.
    EXPECT_EQ(found->at(0), "FUNCUBE-1 (AO-73)");
}

TEST(CheckCatalogue, ReportsMissingProgramsThenUnlistedNames)
{
    // The program is the command's first word, or the quoted path when it has blanks. A line with
    // no program field counts as missing. The empty line is not counted among the lines read.
    const QByteArray content = "AO-7;h;1;/opt/sm --port 8100\r\n"
                               "\r\n"
                               "FUNCUBE-1 (AO-73);h;2;/opt/missing\r\n"
                               "ZR-1;h;3\r\n"
                               "GONE;h;4;\"/opt/sm dir/sm\" -x\r\n";
    const QSet<QString> programs{"/opt/sm", "/opt/sm dir/sm"};
    const QStringList listed{"AO-7", "FUNCUBE-1(AO-73)", "ZR-1"};

    // The last argument decides whether a program exists, so the check never touches the file
    // system.
    const QStringList lines = CheckCatalogue(content, listed, [&](const QString &p) { return programs.contains(p); });

    // Missing programs come first, under the first heading. Names not listed in the element sets
    // come after the second sat_app.ini heading. GONE's quoted program exists, but its name is not
    // listed. The verdict gives 4 lines read, 3 listed satellites and 3 problems.
    const QStringList expected{
        "analyzing sat_app.ini .....",
        "?? -> FUNCUBE-1 (AO-73);h;2;/opt/missing",
        "?? -> ZR-1;h;3",
        "analyzing TLE file .....",
        "analyzing sat_app.ini .....",
        "?? -> GONE  (TLE or soundmodem missing)",
        "sat_app.ini checked: 4 lines read, 3 satellites found in the element sets, 3 problems",
    };
    EXPECT_EQ(lines, expected);
}

// With nothing wrong, the check still ends with its verdict.
TEST(CheckCatalogue, EndsWithAVerdictWhenNothingIsWrong)
{
    // With no findings, only the headings and the verdict remain, and counts of one take the
    // singular.
    const QStringList lines = CheckCatalogue(QByteArray("AO-7;h;1;/opt/sm\r\n"), {"AO-7"}, [](const QString &) { return true; });
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.last(), "sat_app.ini checked: 1 line read, 1 satellite found in the element sets, no problems");
}

TEST(CheckCatalogue, MissingCatalogueIsReported)
{
    // No catalogue at all gives one problem and zero counts, and the element-set heading does not
    // appear.
    const QStringList lines = CheckCatalogue(std::nullopt, {"AO-7"}, [](const QString &) { return true; });
    EXPECT_EQ(lines, (QStringList{"analyzing sat_app.ini .....", "?? -> sat_app.ini not found",
                                  "sat_app.ini checked: 0 lines read, 0 satellites found in the element sets, 1 problem"}));
}

} // namespace
