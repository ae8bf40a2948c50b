/*
 * Checks StatusLineText, which turns a StationFigures into the station's status text: the health
 * first, then the frame counts, the selected satellite's elevation and the next pass, and any
 * device lines below. Each test fills some fields and compares the whole text, then changes a few
 * and compares again.
 */
#include "station/statusline.h"

#include <gtest/gtest.h>

namespace {

// Health left unset reads "OK", and the elevation is shown to one decimal, 12.34 as 12.3°. With
// uploads off, no elevation and no next pass, the counts gain ", uploads off", the elevation
// becomes a dash and the next pass "unknown".
TEST(StatusLineText, SaysWhatTheStationDidAndWhetherItForwards)
{
    StationFigures f;
    f.received = 12;
    f.logged = 11;
    f.queued = 2;
    f.uploaded = 9;
    f.satellite = QStringLiteral("TW1SAT");
    f.elevation = 12.34;
    f.nextPass = QStringLiteral("AO-7 at 2022-09-19 13:00:00 UTC");
    EXPECT_EQ(StatusLineText(f), QStringLiteral("health: OK; status: frames received 12, logged 11, queued 2, uploaded 9; "
                                                "TW1SAT at 12.3\u00B0; next pass AO-7 at 2022-09-19 13:00:00 UTC"));
    f.uploadsOff = true;
    f.elevation.reset();
    f.nextPass.clear();
    EXPECT_EQ(StatusLineText(f), QStringLiteral("health: OK; status: frames received 12, logged 11, queued 2, uploaded 9, uploads off; "
                                                "TW1SAT at \u2013; next pass unknown"));
}

// The whole queue, memory and disk, and what was dropped, once there is something dropped.
TEST(StatusLineText, CountsTheWholeQueueAndTheDropped)
{
    // The dropped count appears only when set: the first test leaves it at 0 and shows no
    // "dropped". Counts have no group separators.
    StationFigures f;
    f.received = 16801;
    f.logged = 16801;
    f.queued = 250000;
    f.uploaded = 14967;
    f.dropped = 1200;
    f.satellite = QStringLiteral("AO-7");
    f.elevation = 12.34;
    EXPECT_EQ(StatusLineText(f), QStringLiteral("health: OK; status: frames received 16801, logged 16801, queued 250000, uploaded 14967, "
                                                "dropped 1200; AO-7 at 12.3\u00b0; next pass unknown"));
}

// The antenna's and the radio's lines, each under the status line.
TEST(StatusLineText, AntennaAndRadioLinesBelow)
{
    // Each device line follows on its own line, indented by two blanks.
    StationFigures f;
    f.satellite = QStringLiteral("AO-7");
    f.devices = QStringList{QStringLiteral("Rotator 127.0.0.1:4533: az 1.0 el 2.0"), QStringLiteral("Radio 127.0.0.1:4532: dial 145000000 Hz")};
    EXPECT_EQ(StatusLineText(f), QStringLiteral("health: OK; status: frames received 0, logged 0, queued 0, uploaded 0; AO-7 at \u2013; "
                                                "next pass unknown\n  Rotator 127.0.0.1:4533: az 1.0 el 2.0\n"
                                                "  Radio 127.0.0.1:4532: dial 145000000 Hz"));
}

// The health leads the line; "uploaded" is the total, each endpoint's share named when there are several.
TEST(StatusLineText, HealthFirstAndUploadsPerEndpoint)
{
    // With two endpoints the upload count reads "9 in total", followed by each endpoint's count;
    // the health text is shown as given.
    StationFigures f;
    f.received = 20;
    f.logged = 20;
    f.uploaded = 9;
    f.uploadedTo = {{QStringLiteral("telemetry.example"), 7}, {QStringLiteral("team.example"), 2}};
    f.health = QStringLiteral("KISS down (127.0.0.1:8100: Connection refused, next try in 4 s); uploads to team.example held (moved to http://x/%20y, 0 queued)");
    f.satellite = QStringLiteral("AO-7");
    EXPECT_EQ(StatusLineText(f), QStringLiteral("health: KISS down (127.0.0.1:8100: Connection refused, next try in 4 s); "
                                                "uploads to team.example held (moved to http://x/%20y, 0 queued); "
                                                "status: frames received 20, logged 20, queued 0, uploaded 9 in total "
                                                "(telemetry.example 7, team.example 2); AO-7 at \u2013; next pass unknown"));
    // With one endpoint left, only the plain total is shown.
    f.uploadedTo.removeLast();
    f.health = QStringLiteral("OK");
    EXPECT_TRUE(StatusLineText(f).startsWith(QStringLiteral("health: OK; status: frames received 20, logged 20, queued 0, uploaded 9; ")));
}

} // namespace
