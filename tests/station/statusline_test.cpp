#include "station/statusline.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(StatusLineText(f), QStringLiteral("status: frames received 12, logged 11, queued 2, uploaded 9; "
                                                "TW1SAT at 12.3\u00B0; next pass AO-7 at 2022-09-19 13:00:00 UTC"));
    f.uploadsOff = true;
    f.elevation.reset();
    f.nextPass.clear();
    EXPECT_EQ(StatusLineText(f), QStringLiteral("status: frames received 12, logged 11, queued 2, uploaded 9, uploads off; "
                                                "TW1SAT at \u2013; next pass unknown"));
}

// The whole queue, memory and disk, and what was dropped, once there is something dropped.
TEST(StatusLineText, CountsTheWholeQueueAndTheDropped)
{
    StationFigures f;
    f.received = 16801;
    f.logged = 16801;
    f.queued = 250000;
    f.uploaded = 14967;
    f.dropped = 1200;
    f.satellite = QStringLiteral("AO-7");
    f.elevation = 12.34;
    EXPECT_EQ(StatusLineText(f), QStringLiteral("status: frames received 16801, logged 16801, queued 250000, uploaded 14967, "
                                                "dropped 1200; AO-7 at 12.3\u00b0; next pass unknown"));
}

} // namespace
