/*
 * Checks that KissDeframer cuts a byte stream into whole KISS frames, keeping the bytes exactly as
 * received, FENDs and escapes included. The Deframe cases feed their reads in order into one
 * deframer, collect the frames from every feed, and compare their hex texts with the expected
 * list, allowing no notices. The DeframerLimit tests build frames at MaxFrameBytes and one byte
 * past it. They check the single drop notice and that framing recovers afterwards. The
 * DeframerReset tests check what reset reports about a partial frame, and that it makes the
 * deframer wait for a fresh FEND.
 */
#include "hexbytes.h"
#include "kiss/kissdeframer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each frame as upper-case, space-separated hex such as "C0 00 41 C0", so the result
// compares directly with the case texts and failures print readable bytes.
std::vector<std::string> HexList(const QList<QByteArray> &frames)
{
    std::vector<std::string> out;
    for (const QByteArray &frame : frames)
        out.push_back(frame.toHex(' ').toUpper().toStdString());
    return out;
}

// The reads are hex pieces fed one after another. The frames are the hex of every frame expected
// across all feeds, in order.
struct DeframeCase {
    const char *name;
    std::vector<const char *> reads;
    std::vector<std::string> frames;
};

// Lets gtest print a case by its name rather than by the struct's raw bytes.
void PrintTo(const DeframeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Deframe : public ::testing::TestWithParam<DeframeCase> {};

TEST_P(Deframe, GivesWholeFramesAsReceived)
{
    // One deframer serves all reads of a case, so what it holds between feeds is what several
    // cases test.
    KissDeframer deframer;
    QList<QByteArray> frames;
    for (const char *read : GetParam().reads) {
        // A frame split over reads shows up only in the output of the feed that brings its closing
        // FEND.
        const DeframedBytes out = deframer.feed(Hex(read));
        EXPECT_TRUE(out.notices.isEmpty());
        frames += out.frames;
    }
    EXPECT_EQ(HexList(frames), GetParam().frames);
}

// In SharedFendOpensTheNextFrame the input has three FENDs, yet each output frame carries two,
// because the middle FEND both closes one frame and opens the next. EscapesPassAsReceived shows
// that escapes are left for KissUnescape, and the last two cases give no frame at all.
INSTANTIATE_TEST_SUITE_P(
    Reads, Deframe,
    ::testing::Values(
        DeframeCase{"OneFramePerRead", {"C0 00 41 C0", "C0 00 42 C0"}, {"C0 00 41 C0", "C0 00 42 C0"}},
        DeframeCase{"TwoFramesInOneRead", {"C0 00 41 C0 C0 00 42 C0"}, {"C0 00 41 C0", "C0 00 42 C0"}},
        DeframeCase{"OneFrameOverThreeReads", {"C0 00", "41 42", "43 C0"}, {"C0 00 41 42 43 C0"}},
        DeframeCase{"GarbageBeforeTheFirstFend", {"41 42", "43 C0 00 44 C0"}, {"C0 00 44 C0"}},
        DeframeCase{"FendRunsAreDelimiters", {"C0 C0 C0 00 41 C0 C0", "C0 C0 00 42 C0"},
                    {"C0 00 41 C0", "C0 00 42 C0"}},
        DeframeCase{"SharedFendOpensTheNextFrame", {"C0 00 41 C0 00 42 C0"}, {"C0 00 41 C0", "C0 00 42 C0"}},
        DeframeCase{"EscapesPassAsReceived", {"C0 00 DB DC DB DD DB 41 C0"}, {"C0 00 DB DC DB DD DB 41 C0"}},
        DeframeCase{"EscapedFendSplitBetweenReads", {"C0 00 DB", "DC C0"}, {"C0 00 DB DC C0"}},
        DeframeCase{"OnlyFends", {"C0", "C0 C0"}, {}},
        DeframeCase{"UnclosedFrameIsHeldBack", {"C0 00 41 42"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Builds a frame of exactly size bytes, counting both FENDs: an opening FEND, command byte 0, 'A'
// filler and a closing FEND. The tests pass sizes far above 3, so the three fixed positions never
// overlap.
QByteArray FrameOfSize(qsizetype size)
{
    QByteArray frame(size, 'A');
    frame[0] = char(0xC0);
    frame[1] = 0;
    frame[size - 1] = char(0xC0);
    return frame;
}

TEST(DeframerLimit, TakesAFrameOfExactly64KiB)
{
    KissDeframer deframer;
    // A frame whose whole length, FENDs included, equals MaxFrameBytes is still taken whole and
    // without any notice.
    const QByteArray frame = FrameOfSize(KissDeframer::MaxFrameBytes);
    const DeframedBytes out = deframer.feed(frame);
    ASSERT_EQ(out.frames.size(), 1);
    EXPECT_EQ(out.frames[0], frame);
    EXPECT_TRUE(out.notices.isEmpty());
}

TEST(DeframerLimit, DropsAFrameOneByteLongerAndRecoversAtItsClosingFend)
{
    KissDeframer deframer;
    const QByteArray tooLong = FrameOfSize(KissDeframer::MaxFrameBytes + 1);
    DeframedBytes total;
    // 1000-byte slices make the limit pass in the middle of a feed. With MaxFrameBytes + 1 bytes,
    // the last of the slices holds the closing FEND.
    for (qsizetype pos = 0; pos < tooLong.size(); pos += 1000) {
        const DeframedBytes out = deframer.feed(tooLong.mid(pos, 1000));
        total.frames += out.frames;
        total.notices += out.notices;
    }
    EXPECT_TRUE(total.frames.isEmpty());
    ASSERT_EQ(total.notices.size(), 1);
    // The whole oversized frame costs a single notice, and its text names the limit 65536.
    EXPECT_TRUE(total.notices[0].contains(QStringLiteral("65536"))) << total.notices[0].toStdString();

    // The FEND that ended the dropped frame opens the next one.
    EXPECT_EQ(HexList(deframer.feed(Hex("00 43 C0")).frames), std::vector<std::string>{"C0 00 43 C0"});
}

TEST(DeframerLimit, EndlessGarbageGivesOneNoticeThenFramesFlowAgain)
{
    KissDeframer deframer;
    QStringList notices;
    // "C0 00" opens a frame, then 50 reads of 10000 bytes carry it far past the limit. The notice
    // count must stay at 1 however long the run goes on.
    notices += deframer.feed(Hex("C0 00")).notices;
    for (int i = 0; i < 50; ++i)
        notices += deframer.feed(QByteArray(10000, 'B')).notices;
    // "42 C0" ends the dropped run, and its FEND opens "C0 00 44 C0", which is given whole.
    const DeframedBytes out = deframer.feed(Hex("42 C0 00 44 C0"));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(HexList(out.frames), std::vector<std::string>{"C0 00 44 C0"});
}

TEST(DeframerReset, DropsAPartialFrameAndSaysHowManyBytes)
{
    KissDeframer deframer;
    // The first frame completes, leaving "C0 00 42 43" pending: the 4 bytes that the reset notice
    // has to name.
    deframer.feed(Hex("C0 00 41 C0 C0 00 42 43"));
    const QString notice = deframer.reset();
    EXPECT_TRUE(notice.contains(QStringLiteral(" 4 bytes"))) << notice.toStdString();
    // After a reset, bytes before the first FEND are not a frame.
    const DeframedBytes out = deframer.feed(Hex("44 C0 C0 00 45 C0"));
    // "44" is skipped up to its FEND. That FEND and the next form a run of delimiters, so only "C0
    // 00 45 C0" comes out.
    EXPECT_EQ(HexList(out.frames), std::vector<std::string>{"C0 00 45 C0"});
}

// reset gives an empty QString when no opened frame holds bytes. This covers a new deframer, bytes
// seen only before any FEND, and a lone FEND after a complete frame.
TEST(DeframerReset, IsSilentWithNothingPending)
{
    KissDeframer deframer;
    EXPECT_EQ(deframer.reset(), QString());
    deframer.feed(Hex("41 42")); // before any FEND: not a frame
    EXPECT_EQ(deframer.reset(), QString());
    deframer.feed(Hex("C0 00 41 C0 C0")); // a lone FEND is a delimiter, not a frame
    EXPECT_EQ(deframer.reset(), QString());
}

} // namespace
