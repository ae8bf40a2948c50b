// The sky view of the passes window: what it writes and draws for a pass, on the offscreen platform.
#include "passesfixture.h"
#include "track/trackingcycle.h"
#include "passes/passcells.h"

#include <QTest>

namespace {

// One name both for the element set pushed into the input and for finding its row.
const std::string GeoName = "TW-GEO";

// Keeps only the text of each item the view lays out, in the view's order; the tests read the
// first entry as the title.
QStringList Written(const SkyView &view)
{
    QStringList texts;
    for (const SkyView::Text &text : view.texts())
        texts << text.text;
    return texts;
}

TEST_F(PassesWindowTest, SkyViewLabelsItsRingsAndMarksAosLosAndTheWayOfTravel)
{
    open();
    const int row = moveIntoIssPass();
    ASSERT_GE(row, 0);
    const PassRow pass = window->rows()[row];
    const QStringList written = Written(*sky());
    // Ring labels at 0, 30 and 60 degrees, the four compass letters, and AOS and LOS with the
    // row's own UTC times.
    for (const QString &text : {QStringLiteral("0\u00B0"), QStringLiteral("30\u00B0"), QStringLiteral("60\u00B0"),
                                QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("W"),
                                QStringLiteral("AOS ") + UtcTimeText(pass.Aos), QStringLiteral("LOS ") + UtcTimeText(pass.Los)})
        EXPECT_TRUE(written.contains(text)) << text.toStdString();

    // Track points carry azimuth in x and elevation in y, so the first point sits at the AOS
    // azimuth and the last at the LOS azimuth.
    const QList<QPointF> &track = sky()->pass().track;
    ASSERT_GT(track.size(), 10);
    EXPECT_NEAR(track.first().x(), pass.AosAzimuth, 1e-9);
    EXPECT_NEAR(track.last().x(), pass.LosAzimuth, 1e-9);
    // The arrow's tip lies on the track and points the way the satellite goes there.
    const std::optional<QLineF> arrow = sky()->arrow();
    ASSERT_TRUE(arrow);
    // Only interior points are searched, starting at 1 and stopping before the last, so nearest -
    // 1 and nearest + 1 both exist for the direction check below.
    qsizetype nearest = 1;
    for (qsizetype i = 1; i + 1 < track.size(); ++i) {
        if (QLineF(sky()->toScreen(track[i]), arrow->p2()).length() < QLineF(sky()->toScreen(track[nearest]), arrow->p2()).length())
            nearest = i;
    }
    // The tip must lie within half a pixel of some point of the track.
    EXPECT_LT(QLineF(sky()->toScreen(track[nearest]), arrow->p2()).length(), 0.5);
    const QPointF ahead = sky()->toScreen(track[nearest + 1]) - sky()->toScreen(track[nearest - 1]);
    // The step from the previous to the next point, against the arrow's shaft: a positive dot
    // product means the arrow points the way of travel, not back.
    EXPECT_GT(QPointF::dotProduct(ahead, arrow->p2() - arrow->p1()), 0);
}

TEST_F(PassesWindowTest, ClickingARowDrawsItsPassWhileTheLivePositionStaysMarked)
{
    open();
    const int live = moveIntoIssPass();
    ASSERT_GE(live, 0);
    const int other = rowOf(Ao7Name, QString());
    ASSERT_GE(other, 0);
    const PassRow pass = window->rows()[other];
    // A click in the centre of the other row's AOS cell selects that row.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(other, PassesWindow::Aos)).center());
    EXPECT_EQ(sky()->pass().aosTime, UtcTimeText(pass.Aos));
    EXPECT_EQ(sky()->pass().losTime, UtcTimeText(pass.Los));
    EXPECT_TRUE(Written(*sky()).first().startsWith(QString::fromStdString(Ao7Name)));
    // The live position is checked as a red pixel anywhere in the view.
    EXPECT_TRUE(hasRedPixel()) << "the ISS stays marked where it is now";

    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(live, PassesWindow::Aos)).center());
    EXPECT_EQ(sky()->pass().aosTime, UtcTimeText(window->rows()[live].Aos));
}

// A satellite that does not set within the search: "up all day" with no AOS or LOS of its own, and
// the day's track in the sky, without a start or an end on the horizon.
TEST_F(PassesWindowTest, AlwaysUpSatelliteIsUpAllDayAndItsTrackNeverTouchesTheHorizon)
{
    TrackState above;
    // One tracking cycle at the test's start gives the satellite's sub-satellite longitude, and
    // the station is moved under it so the satellite stands high all day.
    TrackingCycle(GeostationaryElements(), input.where, CycleTimeAt(Start.toSecsSinceEpoch()), above);
    input.where.QthLong = above.SubSatLon; // the station under the satellite's longitude
    input.satellites.push_back({GeoName, GeostationaryElements()});
    input.selected = QString::fromStdString(GeoName);
    open();
    const int geo = rowOf(GeoName, QStringLiteral("up all day"));
    ASSERT_GE(geo, 0);
    // The row has no times, azimuths or duration of its own, though its highest elevation is still
    // given in degrees.
    for (int column : {PassesWindow::Aos, PassesWindow::Los, PassesWindow::Duration, PassesWindow::MaxElevationTime,
                       PassesWindow::AosAzimuth, PassesWindow::LosAzimuth})
        EXPECT_EQ(cell(geo, column), QString()) << column;
    EXPECT_TRUE(cell(geo, PassesWindow::MaxElevation).endsWith(QChar(0x00B0)));
    EXPECT_FALSE(table()->item(geo, PassesWindow::Satellite)->font().bold());

    const SkyPass &drawn = sky()->pass();
    // More than 100 points, each above 20 degrees of elevation, so the track has no start or end
    // on the horizon.
    EXPECT_GT(drawn.track.size(), 100);
    for (const QPointF &point : drawn.track)
        ASSERT_GT(point.y(), 20);
    EXPECT_TRUE(drawn.aosTime.isEmpty() && drawn.losTime.isEmpty());
    const QStringList written = Written(*sky());
    EXPECT_TRUE(written.first().contains(QStringLiteral("up all day"))) << written.first().toStdString();
    for (const QString &text : written)
        EXPECT_FALSE(text.startsWith(QStringLiteral("AOS")) || text.startsWith(QStringLiteral("LOS"))) << text.toStdString();
    EXPECT_TRUE(hasRedPixel());
}

TEST(SkyViewAlone, ALongTitleIsShortenedInTheMiddle)
{
    SkyView view;
    // At 200 pixels wide the caption cannot fit, so the title is cut with an ellipsis in the
    // middle, keeping its start and its UTC end, and no wider than the view.
    view.resize(200, 260);
    const QString caption = QStringLiteral("FUNCUBE-1 (AO-73) AND FRIENDS  next AOS 2022-09-19 10:11:12 UTC");
    view.setCaption(caption);
    const QString title = Written(view).first();
    EXPECT_TRUE(title.contains(QChar(0x2026))) << title.toStdString();
    EXPECT_TRUE(title.startsWith(QStringLiteral("FUNC"))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral("UTC"))) << title.toStdString();
    EXPECT_LE(view.fontMetrics().horizontalAdvance(title), view.width());
    // Widened to 900 the whole caption fits, so the title is worked out again on resize rather
    // than kept from the narrow view.
    view.resize(900, 260);
    EXPECT_EQ(Written(view).first(), caption);
}

} // namespace
