/*
 * Table-driven check of RewriteWindowPosition, which takes the bytes of a conf.ini plus a left and
 * a top edge and returns the rewritten bytes. Each case is named in its failure message. Traced
 * through the cases: when LEFT, TOP or both are present, only the present keys are rewritten. Only
 * when neither is present are both appended.
 */
#include "station/windowposition.h"

#include <gtest/gtest.h>

namespace {

// Lines keep their places and neighbours, every written line ends in CR LF, and keys match only in
// upper case and never on a line starting with '#'.
TEST(RewriteWindowPosition, SetsTheLinesWhereTheyStandAndKeepsEverythingElse)
{
    // One row per case: input text, edges to write, and the exact bytes expected back.
    const struct {
        const char *name;
        QByteArray conf;
        int left, top;
        QByteArray expected;
    } cases[] = {
        {"replaced in place", "# station\r\nLEFT = 100\r\n\r\nMYCALL = N0CALL\r\nTOP = 200\r\n", 1500, 930,
         "# station\r\nLEFT = 1500\r\n\r\nMYCALL = N0CALL\r\nTOP = 930\r\n"},
        {"appended when absent", "MYCALL = N0CALL\r\n", 1500, 930, "MYCALL = N0CALL\r\nLEFT = 1500\r\nTOP = 930\r\n"},
        {"only LEFT present", "LEFT=5\r\n", 1500, 930, "LEFT = 1500\r\n"},
        {"lower case is not a key", "left = 5\r\n", 15, 30, "left = 5\r\nLEFT = 15\r\nTOP = 30\r\n"},
        {"edges of 0 or less", "LEFT = 1\r\nTOP = 1\r\n", -45, 0, "LEFT = 1\r\nTOP = 1\r\n"},
        {"empty file", "", 1500, 930, "LEFT = 1500\r\nTOP = 930\r\n"},
        {"last line without a line end", "MYCALL = N0CALL\r\n  TOP  = 3", 15, 45, "MYCALL = N0CALL\r\nTOP = 45\r\n"},
        {"comment lines are never keys", "#LEFT = 3\r\n", 15, 45, "#LEFT = 3\r\nLEFT = 15\r\nTOP = 45\r\n"},
        {"line feeds become CR LF", "A = 1\nLEFT = 3\n", 15, 45, "A = 1\r\nLEFT = 15\r\n"},
    };
    // Each case runs on its own input, so no case depends on another's result.
    for (const auto &c : cases)
        EXPECT_EQ(RewriteWindowPosition(c.conf, c.left, c.top), c.expected) << c.name;
}

} // namespace
