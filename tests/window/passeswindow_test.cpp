// The passes table against tellwick-track --passes, on the offscreen platform.
#include "passesfixture.h"

#include "passes/passcells.h"

#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <set>

namespace {

class PassesTable : public PassesWindowTest {
protected:
    // (satellite, AOS, LOS, time of max elevation) of every pass the tool lists for `from` to `to`.
    std::set<QStringList> toolPasses(const QDateTime &from, const QDateTime &to) const
    {
        std::set<QStringList> passes;
        for (const NamedElements &sat : input.satellites) {
            QProcess tool;
            tool.start(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick-track"),
                       {QStringLiteral("--tle"), station.file(QStringLiteral("sets.tle")), QStringLiteral("--sat"),
                        QString::fromStdString(sat.Name), QStringLiteral("--lat"), QStringLiteral("48.15"),
                        QStringLiteral("--lon"), QStringLiteral("11.58"), QStringLiteral("--height"), QStringLiteral("520"),
                        QStringLiteral("--passes"), QStringLiteral("--from"), from.toString(Qt::ISODate),
                        QStringLiteral("--to"), to.toString(Qt::ISODate)});
            EXPECT_TRUE(WaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000));
            for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.isEmpty() || QDateTime::fromString(o[QStringLiteral("LOS")].toString(), Qt::ISODate) < input.now)
                    continue;
                // The AOS with its date, the LOS and the time of the highest elevation as times of day.
                QStringList pass{QString::fromStdString(sat.Name)};
                for (const char *key : {"AOS", "LOS", "MaxElevationTime"})
                    pass << o[QLatin1String(key)].toString().replace(u'T', u' ').remove(u'Z');
                pass[2] = pass[2].mid(11);
                pass[3] = pass[3].mid(11);
                passes.insert(pass);
            }
        }
        return passes;
    }
};

TEST_F(PassesTable, TableAgreesWithTheTrackToolToTheSecond)
{
    open();
    std::set<QStringList> shown;
    for (int row = 0; row < table()->rowCount(); ++row) {
        shown.insert({cell(row, PassesWindow::Satellite), cell(row, PassesWindow::Aos), cell(row, PassesWindow::Los),
                      cell(row, PassesWindow::MaxElevationTime)});
        if (row > 0) {
            EXPECT_LE(cell(row - 1, PassesWindow::Aos), cell(row, PassesWindow::Aos));
        }
    }
    EXPECT_GT(shown.size(), 8u);
    // Passes that rise within the 24 hours, with their LOS even when it comes after them.
    std::set<QStringList> listed;
    for (const QStringList &pass : toolPasses(Start.addSecs(-3600), Start.addSecs(86400 + 7200))) {
        if (pass[1] <= Start.addSecs(86400).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            listed.insert(pass);
    }
    EXPECT_EQ(shown, listed);
}

TEST_F(PassesWindowTest, PassInProgressIsMarkedAndShownInTheSky)
{
    open();
    EXPECT_FALSE(hasRedPixel());  // the ISS is below the horizon at the start
    const int issRow = moveIntoIssPass();
    ASSERT_GE(issRow, 0);
    EXPECT_TRUE(table()->item(issRow, PassesWindow::Satellite)->font().bold());
    EXPECT_TRUE(hasRedPixel());
}

// Double-click or Enter on a row chooses its satellite; Escape closes the window.
TEST_F(PassesWindowTest, DoubleClickOrEnterChoosesTheRowsSatelliteAndEscapeCloses)
{
    open();
    QStringList chosen;
    QObject::connect(window.get(), &PassesWindow::satelliteChosen, [&](const QString &name) { chosen << name; });
    emit table()->cellDoubleClicked(1, PassesWindow::Aos);
    EXPECT_EQ(chosen, QStringList{cell(1, PassesWindow::Satellite)});

    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(chosen, (QStringList{cell(1, PassesWindow::Satellite), cell(2, PassesWindow::Satellite)}));
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(table(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST(PassCells, DurationsFromAnHourShowTheHours)
{
    const std::pair<UtcSeconds, const char *> cases[] = {{0, "0:00"}, {581, "9:41"}, {3599, "59:59"}, {3723, "1:02:03"}, {90000, "25:00:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(PassDurationText(seconds), QLatin1String(text)) << seconds;
}

// The window fits a 1024 x 768 screen and shows every column whole, bold in-progress row included;
// columns keep their widths when a row turns bold.
TEST_F(PassesWindowTest, OpensSmallWithEveryColumnWholeForTheBoldRow)
{
    open();
    EXPECT_LE(window->frameGeometry().width(), 1024);
    EXPECT_LE(window->frameGeometry().height(), 768);
    QList<int> widths;
    for (int column = 0; column < PassesWindow::Columns; ++column)
        widths << table()->columnWidth(column);
    ASSERT_GE(moveIntoIssPass(), 0);
    RunEventsFor(50);
    for (int column = 0; column < PassesWindow::Columns; ++column)
        EXPECT_EQ(table()->columnWidth(column), widths[column]) << column;
    EXPECT_EQ(table()->horizontalScrollBar()->maximum(), 0);
    const int losAzimuthEnd = table()->columnViewportPosition(PassesWindow::LosAzimuth) + table()->columnWidth(PassesWindow::LosAzimuth);
    EXPECT_LE(losAzimuthEnd, table()->viewport()->width());
    // Room for a vertical scroll bar too, when more passes are listed than fit.
    EXPECT_LE(losAzimuthEnd + table()->verticalScrollBar()->sizeHint().width() + 2 * table()->frameWidth(), table()->width());
    // Each bold text fits its column.
    QFont bold = table()->font();
    bold.setBold(true);
    const int row = rowOf(IssName, QStringLiteral("in progress"));
    for (int column = 0; column < PassesWindow::Columns; ++column)
        EXPECT_LT(QFontMetrics(bold).horizontalAdvance(cell(row, column)), table()->columnWidth(column)) << column;
}

// A pass leaves the table in the second after its LOS, not at the next search.
TEST_F(PassesWindowTest, APassLeavesTheTableAtItsLos)
{
    open();
    const PassRow first = window->rows().front();
    input.now = QDateTime::fromSecsSinceEpoch(first.Los, QTimeZone::utc());
    RunEventsFor(1100);
    EXPECT_EQ(window->rows().front().Aos, first.Aos) << "still up in its last second";
    input.now = input.now.addSecs(1);
    ASSERT_TRUE(WaitFor([&] { return window->rows().front().Aos != first.Aos; }, 1500));
    EXPECT_NE(cell(0, PassesWindow::Aos), AosText(first));
    EXPECT_EQ(table()->rowCount(), static_cast<int>(window->rows().size()));
}

// Passes that do not climb above FOLLOW_MIN_EL are listed in grey and say that they are not followed.
TEST_F(PassesWindowTest, PassesBelowTheMinimumElevationAreGreyed)
{
    input.minimum = 20;
    open();
    int greyed = 0;
    for (int row = 0; row < table()->rowCount(); ++row) {
        const bool low = window->rows()[row].MaxElevation <= 20;
        greyed += low;
        const QTableWidgetItem *item = table()->item(row, PassesWindow::Satellite);
        EXPECT_EQ(item->foreground().color() == QColor(150, 150, 150), low) << row;
        EXPECT_EQ(item->toolTip().contains(QStringLiteral("not followed")), low) << row;
    }
    EXPECT_GT(greyed, 0);
    EXPECT_LT(greyed, table()->rowCount());
}

TEST_F(PassesWindowTest, RemembersItsSizeAndPlace)
{
    const QString placeFile = station.file(QStringLiteral("passes-window.ini"));
    open(placeFile);
    const QRect place(40, 50, 820, 500);
    window->setGeometry(place);
    window->close();
    open(placeFile);
    EXPECT_EQ(window->geometry(), place);
}

TEST_F(PassesWindowTest, NewElementSetsAreSearchedAgain)
{
    open();
    input.satellites.pop_back();  // AO-7 gone
    bool shown = false;
    QObject::connect(window.get(), &PassesWindow::passesShown, [&] { shown = true; });
    window->elementSetsChanged();
    ASSERT_TRUE(WaitFor([&] { return shown; }, 10000));
    for (const PassRow &row : window->rows())
        EXPECT_EQ(row.Satellite, IssName);
}

// Where the antenna looks, as its rotator reports it, is drawn beside the satellite.
TEST_F(PassesWindowTest, SkyShowsWhereTheAntennaLooks)
{
    open();
    EXPECT_FALSE(hasPixel(Qt::blue));
    input.antenna = AzEl{135, 40};
    ASSERT_TRUE(WaitFor([&] { return hasPixel(Qt::blue); }, 3000));
    input.antenna.reset();
    EXPECT_TRUE(WaitFor([&] { return !hasPixel(Qt::blue); }, 3000));
}

} // namespace
