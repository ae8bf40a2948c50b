/*
 * Tests the frame helpers: KissUnescape, FrameHexOf, the hex texts, the data-frame check on the
 * command byte, and DecodeAx25Header. The header tests work on the whole KISS frame ExampleFrame,
 * FEND and command byte included, and change single bytes of it by index. Index 2 is the first
 * destination character, indexes 8 and 15 are the two SSID bytes, and index 17 is the PID.
 */
#include "hexbytes.h"
#include "kiss/ax25header.h"
#include "kiss/kissframe.h"

#include <gtest/gtest.h>

namespace {

// The frame from the intake's example: CQ (SSID 0) from N0CALL-1, UI, PID F0, one data byte "A".
const char *const ExampleFrame = "C0 00 86 A2 40 40 40 40 60 9C 60 86 82 98 98 63 03 F0 41 C0";

// in and out are hex texts of the bytes given to KissUnescape and of the bytes expected back.
struct UnescapeCase {
    const char *name;
    const char *in;
    const char *out;
};

void PrintTo(const UnescapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Unescape : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(Unescape, FollowsTheEscapeFlag)
{
    // Compares hex texts rather than byte arrays, so a failure prints the bytes.
    EXPECT_EQ(KissUnescape(Hex(GetParam().in)).toHex(' ').toUpper(), Hex(GetParam().out).toHex(' ').toUpper());
}

// An FESC followed by anything but TFEND or TFESC is dropped together with that byte. In "DB DB
// DC", the first DB swallows the second and the DC stays. A trailing FESC adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unescape,
    ::testing::Values(UnescapeCase{"TfendGivesFend", "C0 00 41 DB DC 42 C0", "C0 00 41 C0 42 C0"},
                      UnescapeCase{"TfescGivesFesc", "C0 00 DB DD C0", "C0 00 DB C0"},
                      UnescapeCase{"OtherByteAfterFescVanishes", "41 DB 41 42", "41 42"},
                      UnescapeCase{"FescAfterFescVanishesBoth", "DB DB DC", "DC"},
                      UnescapeCase{"TrailingFescAddsNothing", "41 DB", "41"},
                      UnescapeCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FrameHex, IsTheUnescapedFrameBetweenCommandByteAndClosingFend)
{
    // FrameHexOf drops the opening FEND, the command byte and the closing FEND, and gives compact
    // upper-case hex. Escaped input must be unescaped first; in the second check, "DB DC DB DD"
    // comes back as "C0DB".
    EXPECT_EQ(FrameHexOf(KissUnescape(Hex(ExampleFrame))),
              QStringLiteral("86A240404040609C60868298986303F041"));
    EXPECT_EQ(FrameHexOf(KissUnescape(Hex("C0 00 DB DC DB DD 0A C0"))), QStringLiteral("C0DB0A"));
    // Two frames in one piece keep the inner delimiters.
    EXPECT_EQ(FrameHexOf(Hex("C0 00 41 C0 C0 00 42 C0")), QStringLiteral("41C0C00042"));
    EXPECT_EQ(FrameHexOf(Hex("C0 00 41 C0")), QStringLiteral("41"));
    // With nothing between the command byte and the closing FEND, or with only a FEND, the result
    // is an empty QString.
    EXPECT_EQ(FrameHexOf(Hex("C0 00 C0")), QString());
    EXPECT_EQ(FrameHexOf(Hex("C0")), QString());
}

TEST(HexTexts, AreUppercaseWithLeadingZeros)
{
    // ByteToHex always gives two upper-case digits. HexDumpOf puts a space after every byte, the
    // last included, and gives an empty string for no bytes.
    EXPECT_EQ(ByteToHex(0x0A), QStringLiteral("0A"));
    EXPECT_EQ(ByteToHex(0xC0), QStringLiteral("C0"));
    EXPECT_EQ(ByteToHex(0x00), QStringLiteral("00"));
    EXPECT_EQ(HexDumpOf(Hex("C0 0a FF")), QStringLiteral("C0 0A FF "));
    EXPECT_EQ(HexDumpOf(QByteArray()), QString());
}

TEST(KissCommand, OnlyALowNibbleOfZeroIsData)
{
    // A data frame needs a leading FEND and a command byte whose low nibble is 0. The high nibble,
    // the port, may be anything.
    EXPECT_TRUE(IsKissDataFrame(Hex("C0 00 41 C0")));
    EXPECT_TRUE(IsKissDataFrame(Hex("C0 10 41 C0"))); // data on port 1
    // 0x09 is the command the log writer uses for its timestamp frames, so those are never taken
    // as data.
    EXPECT_FALSE(IsKissDataFrame(Hex("C0 09 41 C0")));
    EXPECT_FALSE(IsKissDataFrame(Hex("C0 01 41 C0")));
    EXPECT_FALSE(IsKissDataFrame(Hex("C0")));
    // Without a FEND in front, even a zero command byte does not count.
    EXPECT_FALSE(IsKissDataFrame(Hex("00 00 41 C0")));
}

TEST(Ax25Header, DecodesTheExampleWithTrailingBlanksOfAnSsidZeroCall)
{
    // With SSID 0, the destination keeps the blanks that pad it to six characters, and the source
    // gets "-1" from its own SSID byte.
    const Ax25Header header = DecodeAx25Header(Hex(ExampleFrame));
    EXPECT_EQ(header.kind, Ax25Header::Kind::Decoded);
    EXPECT_EQ(header.source, QStringLiteral("N0CALL-1"));
    EXPECT_EQ(header.dest, QStringLiteral("CQ    "));
}

TEST(Ax25Header, WithoutPidF0IsNotAx25)
{
    QByteArray frame = Hex(ExampleFrame);
    // Any PID other than F0 makes the frame NotAx25.
    frame[17] = char(0xCF);
    const Ax25Header header = DecodeAx25Header(frame);
    EXPECT_EQ(header.kind, Ax25Header::Kind::NotAx25);
}

TEST(Ax25Header, EighteenBytesOrFewerAreTooShortToTell)
{
    // The first 18 bytes stop right after the PID and give TooShort. One more byte, the data byte
    // 41, is enough to decode.
    const QByteArray frame = Hex(ExampleFrame).left(18);
    EXPECT_EQ(DecodeAx25Header(frame).kind, Ax25Header::Kind::TooShort);
    EXPECT_EQ(DecodeAx25Header(Hex(ExampleFrame).left(19)).kind, Ax25Header::Kind::Decoded);
}

// ssidByte is written into both SSID positions. dest and source are the texts expected back.
struct SsidCase {
    quint8 ssidByte;
    const char *dest;
    const char *source;
};

void PrintTo(const SsidCase &c, std::ostream *os)
{
    *os << "SSID byte " << int(c.ssidByte);
}

class Ssid : public ::testing::TestWithParam<SsidCase> {};

TEST_P(Ssid, AddsASuffixOnlyWhenNotZeroAndThenTrimsTheBlanks)
{
    QByteArray frame = Hex(ExampleFrame);
    // Indexes 8 and 15 are the destination and source SSID bytes of ExampleFrame.
    frame[8] = char(GetParam().ssidByte);
    frame[15] = char(GetParam().ssidByte);
    const Ax25Header header = DecodeAx25Header(frame);
    EXPECT_EQ(header.dest.toStdString(), GetParam().dest);
    EXPECT_EQ(header.source.toStdString(), GetParam().source);
}

// The SSID comes from bits 1 to 4. 0x60, 0x61 and 0xE1 all give 0, so bit 0 and the top bit don't
// count, while 0x62 gives 1 and 0x7E gives 15. A non-zero SSID also trims the blanks, as in
// "CQ-1".
INSTANTIATE_TEST_SUITE_P(Bytes, Ssid,
                         ::testing::Values(SsidCase{0x60, "CQ    ", "N0CALL"},
                                           SsidCase{0x61, "CQ    ", "N0CALL"},
                                           SsidCase{0xE1, "CQ    ", "N0CALL"},
                                           SsidCase{0x62, "CQ-1", "N0CALL-1"},
                                           SsidCase{0x7E, "CQ-15", "N0CALL-15"}));

TEST(Ax25Header, OddAddressBytesRoundToTheEvenHalf)
{
    // Simply dropping the low bit would decode these as "01". The expected "02" shows that halves
    // are rounded to the even value.
    QByteArray frame = Hex(ExampleFrame);
    frame[2] = char(0x61); // 48.5 -> 48 "0"
    frame[3] = char(0x63); // 49.5 -> 50 "2"
    EXPECT_EQ(DecodeAx25Header(frame).dest, QStringLiteral("02    "));
}

} // namespace
