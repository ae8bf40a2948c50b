// The station as those beside it see it: the read-only view, and the satellite list that the
// window mirrors.
#include "station/stationview.h"

#include "stationfixture.h"

namespace {

// ZETA-1 comes first in the file, the list shows it last.
const QByteArray ZetaElements = "ZETA-1\r\n"
    "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
    "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n"
    "ALPHA 2\r\n"
    "1 07530U 74089B   22262.15413032 -.00000041  00000-0  51213-4 0  9998\r\n"
    "2 07530 101.8523 236.9478 0012312 134.6427 333.2012 12.53651927186631\r\n";

// Two satellites in tle.txt, a sat_app.ini naming them plus one satellite without an element set,
// and a site height of 35.
class View : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        dir.write(QStringLiteral("tle.txt"), ZetaElements);
        // ALPHA2 is written without the blank, yet the catalogue lists it as ALPHA 2; NOT LISTED
        // has no element set and is left out.
        dir.write(QStringLiteral("sat_app.ini"), "ALPHA2;127.0.0.1;1;sleep 30\r\nNOT LISTED;h;1;c\r\nZETA-1;h;1;c\r\n");
        writeConf("TLEFILE = tle.txt\r\nQTH_HEIGHT = 35\r\n");
    }
};

TEST_F(View, ShowsTheSiteTheSatellitesAndTheSelection)
{
    start(StationOptions{.noFilter = true});
    const StationView &view = station->view();
    EXPECT_EQ(view.callSign(), QStringLiteral("N0CALL"));
    // 52,52 in conf.ini is read with the comma as the decimal point.
    EXPECT_DOUBLE_EQ(view.site().QthLat, 52.52);
    EXPECT_DOUBLE_EQ(view.site().QthLong, 13.40);
    EXPECT_DOUBLE_EQ(view.site().QthHeight, 0.035);
    EXPECT_EQ(view.stationDir(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(view.satellites(), (QStringList{QStringLiteral("ZETA-1"), QStringLiteral("ALPHA 2")}));
    EXPECT_EQ(station->display().Combo1Items, (QStringList{QStringLiteral("ALPHA 2"), QStringLiteral("ZETA-1")}));
    EXPECT_EQ(view.selectedName(), QStringLiteral("ALPHA 2"));
    EXPECT_EQ(station->display().Combo1Text, view.selectedName());
    EXPECT_EQ(view.selectedNorad(), QStringLiteral("07530"));
    // "12.53651927186631" in the element line holds the mean motion 12.53651927, followed by the
    // revolution number 18663 and the checksum digit 1, as the two-line format places them.
    EXPECT_EQ(view.selectedElements().MeanMotion, 12.53651927);
    EXPECT_FALSE(view.elementsOf(QStringLiteral("NOT LISTED")).has_value());
    EXPECT_EQ(view.elementsOf(QStringLiteral("ZETA-1"))->MeanMotion, 15.50096916);
    EXPECT_EQ(view.catalogueSatellites(), (QStringList{QStringLiteral("ALPHA 2"), QStringLiteral("ZETA-1")}));
    EXPECT_TRUE(view.switches().uploadAllowed == false && view.switches().holdBackBelowHorizon == false);
    EXPECT_EQ(view.confSettings().MyCall, QStringLiteral("N0CALL"));

    // The window's choice goes through the station; the view and the list follow it.
    bool finished = false;
    // Connected before the selection is asked for, so the signal cannot be missed.
    QObject::connect(&view, &StationView::selectionFinished, [&] { finished = true; });
    station->selectSatellite(QStringLiteral("ZETA-1"));
    // On a busy machine the start-up's own selection may still run; this one then follows it.
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(view.selectedName(), QStringLiteral("ZETA-1"));
    EXPECT_EQ(station->display().Combo1Text, QStringLiteral("ZETA-1"));
    EXPECT_EQ(view.selectedNorad(), QStringLiteral("25544"));
}

TEST_F(View, FollowsTheTrackingSecondAndTheFrames)
{
    start(StationOptions{.noFilter = true});
    const StationView &view = station->view();
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(view.linkState(), KissState::Connected);

    int ticks = 0;
    QObject::connect(&view, &StationView::secondTick, [&] { ++ticks; });
    ASSERT_TRUE(WaitFor([&] { return ticks > 0; }, 3000));
    EXPECT_TRUE(view.trackComputed());
    ASSERT_TRUE(view.elementSetAgeDays().has_value());
    // Epoch day 262.15413032; the tracking second is 2022-09-19 (day 262) 12:34:56.
    EXPECT_NEAR(*view.elementSetAgeDays(), 45296.0 / 86400 - 0.15413032, 1e-6);
    EXPECT_TRUE(view.connectionLine().endsWith(QStringLiteral("-> Connected")));

    QList<TakenFrame> taken;
    QObject::connect(&view, &StationView::frameTaken, [&](const TakenFrame &f) { taken.append(f); });
    // Holding back is switched on, so what happens to the frame follows the elevation.
    station->setHoldBackBelowHorizon(true);
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return taken.size() == 1; }));
    const TakenFrame &frame = taken.first();
    EXPECT_EQ(frame.arrivalUtc, clock.now());
    // bytes counts the whole KISS frame, 20 bytes with both C0 delimiters and the port byte, while
    // frameHex holds only the 17 bytes between them.
    EXPECT_EQ(frame.bytes, SampleFrame.size());
    EXPECT_EQ(frame.source, QStringLiteral("N0CALL-1"));
    EXPECT_EQ(frame.frameHex, QStringLiteral("86A240404040609C60868298986303F041"));
    // An elevation of 0 counts as below the horizon, and a held-back frame is not logged.
    EXPECT_EQ(frame.heldBack, view.track().SatElevation <= 0);
    EXPECT_EQ(frame.logged, !frame.heldBack);
    // Uploading is off from start-up, so nothing is queued.
    EXPECT_FALSE(frame.queued);

    const StationCounters c = view.counters();
    EXPECT_EQ(c.received, 1);
    EXPECT_EQ(c.receivedBytes, SampleFrame.size());
    EXPECT_EQ(c.logged + c.heldBack, 1);
    EXPECT_EQ(c.runReceived, 1);
    EXPECT_EQ(c.queued, 0);
}

} // namespace
