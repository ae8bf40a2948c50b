#include "station/statusline.h"

#include <gtest/gtest.h>

namespace {

// The periodic headless line counts the whole queue, memory and disk, and what was dropped, if any.
TEST(StatusLine, CountsTheWholeQueueAndTheDropped)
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
    f.dropped = 0;
    EXPECT_EQ(StatusLineText(f), QStringLiteral("status: frames received 16801, logged 16801, queued 250000, uploaded 14967; "
                                                "AO-7 at 12.3\u00b0; next pass unknown"));
}

} // namespace
