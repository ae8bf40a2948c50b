/*
 * Checks the radio file reader on single lines, on finding a satellite's line by name, and on
 * checking a whole file against known names. ReadRadioFile gives one RadioLine per line, holding
 * either a RadioPlan or a problem text. FindRadioLine and CheckRadioFile work from those lines.
 */
#include "equipment/radiofile.h"

#include <gtest/gtest.h>

namespace {

TEST(RadioFile, LinesAndWhatIsWrongWithThem)
{
    // Each row is one file line with either the plan it must give and no problem, or no plan and
    // the exact problem text.
    struct Row {
        QByteArray line;
        std::optional<RadioPlan> plan;
        QString problem;
    };
    // Blanks around fields are dropped and "fm" comes back as "FM". A missing passband reads as 0
    // and an empty uplink as none. Fields after the sixth are ignored, and 10'489'550'000 Hz shows
    // that frequencies beyond 32 bits are kept.
    const Row rows[] = {
        {"FUNCUBE-1 (AO-73);145935000;USB;2400;435140000;LSB",
         RadioPlan{"FUNCUBE-1 (AO-73)", 145'935'000, "USB", 2400, 435'140'000, "LSB"}, {}},
        {"TW1SAT;437500000;fm;15000;;", RadioPlan{"TW1SAT", 437'500'000, "FM", 15000, std::nullopt, ""}, {}},
        {" TW1SAT ; 437500000 ; PKTUSB ; ", RadioPlan{"TW1SAT", 437'500'000, "PKTUSB", 0, std::nullopt, ""}, {}},
        {"TW1SAT;437500000", RadioPlan{"TW1SAT", 437'500'000, "", 0, std::nullopt, ""}, {}},
        {"QO-100;10489550000;USB;2700;2400050000;USB;extra",
         RadioPlan{"QO-100", 10'489'550'000, "USB", 2700, 2'400'050'000, "USB"}, {}},
        {";437500000;FM", std::nullopt, "no satellite name"},
        {"TW1SAT;437,5e6;FM", std::nullopt, "downlink \"437,5e6\" is not a frequency in whole Hz"},
        {"TW1SAT;437.5;FM", std::nullopt, "downlink \"437.5\" is not a frequency in whole Hz"},
        {"TW1SAT;-5;FM", std::nullopt, "downlink \"-5\" is not a frequency in whole Hz"},
        {"TW1SAT;1000000000000;FM", std::nullopt, "downlink \"1000000000000\" is not a frequency in whole Hz"},
        {"TW1SAT;437500000;F M;15000", std::nullopt, "mode \"F M\" is not a mode name"},
        {"TW1SAT;437500000;FM;wide", std::nullopt, "passband \"wide\" is not a width in whole Hz"},
        {"TW1SAT;437500000;FM;15000;145.9", std::nullopt, "uplink \"145.9\" is not a frequency in whole Hz"},
        {"TW1SAT;437500000;FM;15000;145900000;F\tM", std::nullopt, "uplink mode \"F\tM\" is not a mode name"},
    };
    for (const Row &r : rows) {
        const QList<RadioLine> lines = ReadRadioFile(r.line);
        // Every input is a single line, so exactly one entry is expected however it fails.
        ASSERT_EQ(lines.size(), 1) << r.line.constData();
        EXPECT_EQ(lines[0].plan, r.plan) << r.line.constData();
        EXPECT_EQ(lines[0].problem, r.problem) << r.line.constData();
    }
}

// The same text rules as sat_app.ini: any line end, 8-bit names byte for byte, names matched with
// their blanks left out.
TEST(RadioFile, FindsTheSatelliteAsTheCatalogueDoes)
{
    const QByteArray content = "\r\nAO-73;145935000;USB\rISS (ZARYA);145800000;FM;15000\n"
                               "\xc4SAT;437000000;FM\r\nAO-73;1;USB\r\n";
    EXPECT_EQ(FindRadioLine(content, "AO-73")->plan->downlinkHz, 145'935'000);  // the first line
    EXPECT_EQ(FindRadioLine(content, "AO-73")->number, 2);
    EXPECT_EQ(FindRadioLine(content, "ISS(ZARYA)")->plan->mode, "FM");
    EXPECT_EQ(FindRadioLine(content, QString::fromLatin1("\xc4SAT"))->plan->downlinkHz, 437'000'000);
    // "ISS" is only part of "ISS(ZARYA)" and finds nothing.
    EXPECT_FALSE(FindRadioLine(content, "ISS"));
    EXPECT_FALSE(FindRadioLine({}, "AO-73"));
}

TEST(RadioFile, CheckReportsUnusableAndUnlistedLines)
{
    const QByteArray content = "AO-73;145935000;USB\r\nISS;145800000;FM;x\r\nGONE-1;437000000;FM\r\n";
    EXPECT_EQ(CheckRadioFile(content, {"AO-73", "ISS"}),
              (QStringList{"analyzing radio.ini .....",
                           "?? -> radio.ini line 2: ISS;145800000;FM;x  (passband \"x\" is not a width in whole Hz)",
                           "?? -> radio.ini line 3: GONE-1  (not in the element sets)"}));
}

} // namespace
