/*
 * Tests the block of coloured text shown for each received KISS frame. The block holds a time
 * stamp, the packet number, a hex dump of sixteen bytes per line, the frame's bytes as characters
 * and a row of stars, each piece with its colour. The display case picks the colours and whether
 * the stars appear, and a suppressed frame shrinks to one star. It also tests the dump's line
 * layout, the offset and character texts, and the shortening of long hex texts.
 */
#include "kiss/framedisplay.h"
#include "kiss/kissframe.h"

#include <gtest/gtest.h>

namespace {

// A fixed stamp, so whole blocks can be compared.
const QString Stamp = QStringLiteral("2022-09-19 12:34:56.789");
const QString Stars = QString(58, u'*');

// A 20-byte frame, so the dump needs a second line starting at offset 0010.
QString ExampleDump()
{
    return HexDumpOf(QByteArray::fromHex("C0 00 86 A2 40 40 40 40 60 9C 60 86 82 98 98 63 03 F0 41 C0"));
}

QString Latin1(const char *text)
{
    return QString::fromLatin1(text);
}

TEST(FrameBlock, VisibleCaseOfTheExampleFrame)
{
    // Five pieces: the stamp, the packet number, the hex dump followed by a blank line, the bytes
    // as characters with those below 20 hex shown as dots, and the stars with two line ends.
    const QList<ColouredText> expected = {
        {Stamp + "\r\n", FrameColour::Black},
        {"Packet number 5\r\n", FrameColour::Black},
        {"0000: C0 00 86 A2 40 40 40 40 60 9C 60 86 82 98 98 63 \r\n"
         "0010: 03 F0 41 C0 \r\n"
         "\r\n",
         FrameColour::Black},
        {Latin1("\xC0.\x86\xA2@@@@`\x9C`\x86\x82\x98\x98" "c.\xF0" "A\xC0") + "\r\n", FrameColour::Teal},
        {Stars + "\r\n\r\n", FrameColour::Silver},
    };
    EXPECT_EQ(FrameBlock(DisplayCase::Visible, ExampleDump(), 5, false, Stamp), expected);
}

struct CaseColours {
    DisplayCase displayCase;
    std::vector<quint32> colours; // per piece; the number of pieces too
    quint32 star;
};

// Lets gtest name the case in its output instead of printing the struct's bytes.
void PrintTo(const CaseColours &c, std::ostream *os)
{
    *os << "case " << int(c.displayCase);
}

class FrameBlockColours : public ::testing::TestWithParam<CaseColours> {};

TEST_P(FrameBlockColours, FollowTheDisplayCase)
{
    const CaseColours c = GetParam();
    const QList<ColouredText> block = FrameBlock(c.displayCase, ExampleDump(), 1, false, Stamp);
    std::vector<quint32> colours;
    for (const ColouredText &piece : block)
        colours.push_back(piece.colour);
    // The colour list also fixes the number of pieces.
    EXPECT_EQ(colours, c.colours);
    // The last piece always ends in CR LF, whether or not the case adds stars.
    EXPECT_EQ(block.last().text.endsWith(QStringLiteral("\r\n")), true);

    // With the suppress flag set, the whole block is a single star, green when held back and black
    // otherwise.
    const QList<ColouredText> suppressed = FrameBlock(c.displayCase, ExampleDump(), 1, true, Stamp);
    EXPECT_EQ(suppressed, (QList<ColouredText>{{QStringLiteral("*"), c.star}}));
}

using namespace FrameColour;
// Plain gives four pieces and no stars, Visible adds the silver stars, and HeldBack shows all five
// pieces in silver.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBlockColours,
    ::testing::Values(CaseColours{DisplayCase::Plain, {Black, Black, Black, Teal}, Black},
                      CaseColours{DisplayCase::Visible, {Black, Black, Black, Teal, Silver}, Black},
                      CaseColours{DisplayCase::HeldBack, {Silver, Silver, Silver, Silver, Silver}, Green}));

TEST(FrameBlock, PlainCaseHasNoSeparator)
{
    const QList<ColouredText> block = FrameBlock(DisplayCase::Plain, ExampleDump(), 1, false, Stamp);
    for (const ColouredText &piece : block)
        EXPECT_FALSE(piece.text.contains(u'*'));
}

struct DumpCase {
    int bytes;
    int lines;
    const char *lastLine;
};

void PrintTo(const DumpCase &c, std::ostream *os)
{
    *os << c.bytes << " bytes";
}

class DumpLines : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpLines, OneLinePerStartedGroupOfSixteen)
{
    // Every byte is AB, so only the count matters.
    const QString lines = HexDumpLines(HexDumpOf(QByteArray(GetParam().bytes, char(0xAB))));
    QStringList split = lines.split(QStringLiteral("\r\n"));
    // Splitting on CR LF leaves an empty last entry only when the text ends in CR LF.
    ASSERT_EQ(split.takeLast(), QString()); // every line ends in CR LF
    EXPECT_EQ(split.size(), GetParam().lines);
    EXPECT_EQ(split.last().toStdString(), GetParam().lastLine);
    EXPECT_EQ(split.first().left(6), QStringLiteral("0000: "));
}

// 4097 bytes need 257 lines, and the last one starts at offset 4096 = 1000 hex. Each byte, the
// last one too, is followed by a blank.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DumpLines,
    ::testing::Values(DumpCase{16, 1, "0000: AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB "},
                      DumpCase{17, 2, "0010: AB "}, DumpCase{4097, 257, "1000: AB "}, DumpCase{1, 1, "0000: AB "}));

TEST(DumpTexts, OffsetsAndCharacters)
{
    EXPECT_EQ(OffsetToHex(0), QStringLiteral("0000"));
    EXPECT_EQ(OffsetToHex(0xFFF0), QStringLiteral("FFF0"));
    // Offsets have at least four hex digits and grow beyond that, so 65536 gives five.
    EXPECT_EQ(OffsetToHex(65536), QStringLiteral("10000"));
    EXPECT_EQ(HexDumpLines(QString()), QString());
    // Reads the dump text back as characters. Bytes below 20 hex become dots, the blank stays, and
    // 7F and up pass through as Latin-1.
    EXPECT_EQ(AsciiLine(HexDumpOf(QByteArray::fromHex("00 1F 20 41 7F 80 FF"))),
              Latin1(".. A\x7F\x80\xFF"));
}

TEST(ShortenedHex, KeepsHeadAndTailOfLongLines)
{
    const struct {
        QString hex;
        qsizetype charsPerByte, keepBytes;
        QString shown;
    } cases[] = {
        {"0102030405", 2, 5, "0102030405"},
        {"010203040506", 2, 4, "0102 \u2026 (2 bytes) 0506"},
        {"0102030405", 2, 3, "01 \u2026 (2 bytes) 0405"},
        {"01 02 03 04 05 06 ", 3, 4, "01 02 \u2026 (2 bytes) 05 06 "},
        {"", 2, 0, ""},
    };
    // Text of at most keepBytes bytes is shown whole. Longer text keeps keepBytes/2 bytes, rounded
    // down, at the head and the rest of keepBytes at the tail, and names the dropped count. For
    // example, 5 bytes with keep 3 keep 1 at the head and 2 at the tail, and drop 2.
    for (const auto &c : cases)
        EXPECT_EQ(ShortenedHex(c.hex, c.charsPerByte, c.keepBytes), c.shown) << c.hex.toStdString();

    const QString huge = QString(120000, u'A');
    // 120000 characters at two per byte are 60000 bytes. The default keeps 512 of them, 256 at
    // each end, which is 512 characters per side, and 60000 - 512 = 59488 are dropped.
    const QString shown = ShortenedHex(huge, 2);
    EXPECT_EQ(shown, QString(512, u'A') + QStringLiteral(" \u2026 (59488 bytes) ") + QString(512, u'A'));
}

} // namespace
