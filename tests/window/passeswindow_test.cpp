// The passes window against tellwick-track --passes, on the offscreen platform.
#include "window/passeswindow.h"
#include "window/skyview.h"
#include "samplesets.h"
#include "tempstation.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableWidget>
#include <QTimeZone>

#include <set>

namespace {

const std::string Ao7Name = "AO-7";
const std::string Ao7Line1 = "1 07530U 74089B   22262.15413032 -.00000041  00000-0  51213-4 0  9998";
const std::string Ao7Line2 = "2 07530 101.8523 236.9478 0012312 134.6427 333.2012 12.53651927186631";
const QDateTime Start = QDateTime::fromString(QStringLiteral("2022-09-19T08:05:09Z"), Qt::ISODate);

class FixedInput : public PassesInput {
public:
    std::vector<NamedElements> satellites;
    StationSite where{48.15, 11.58, 0.52};
    QDateTime now = Start;
    QString selected;
    std::optional<AzEl> antenna;

    std::vector<NamedElements> passSatellites() const override { return satellites; }
    std::optional<AzEl> antennaDirection() const override { return antenna; }
    StationSite site() const override { return where; }
    QDateTime nowUtc() const override { return now; }
    QString selectedName() const override { return selected; }
};

class PassesWindowTest : public ::testing::Test {
protected:
    PassesWindowTest()
    {
        station.write(QStringLiteral("sets.tle"), QByteArray::fromStdString(IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n" + Ao7Name
                                                                            + "\r\n" + Ao7Line1 + "\r\n" + Ao7Line2 + "\r\n"));
        ElementTable table;
        ReadElementSets(station.read(QStringLiteral("sets.tle")).toStdString(), table);
        for (const std::string &name : {IssName, Ao7Name})
            input.satellites.push_back({name, SelectElementSet(table, name)->CurrentElements});
        input.selected = QString::fromStdString(IssName);
    }

    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    QTableWidget *table() const { return window->findChild<QTableWidget *>(QStringLiteral("passesTable")); }

    void open()
    {
        window = std::make_unique<PassesWindow>(input);
        window->show();
        ASSERT_TRUE(WaitFor([&] { return !window->rows().empty(); }, 10000));
    }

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
                QStringList pass{QString::fromStdString(sat.Name)};
                for (const char *key : {"AOS", "LOS", "MaxElevationTime"})
                    pass << o[QLatin1String(key)].toString().replace(u'T', u' ').remove(u'Z');
                passes.insert(pass);
            }
        }
        return passes;
    }

    bool hasPixel(const QColor &colour) const
    {
        const QImage image = window->findChild<SkyView *>()->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == colour)
                    return true;
            }
        }
        return false;
    }

    bool hasRedPixel() const { return hasPixel(Qt::red); }

    TempStation station;
    FixedInput input;
    std::unique_ptr<PassesWindow> window;
};

TEST_F(PassesWindowTest, TableAgreesWithTheTrackToolToTheSecond)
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
    EXPECT_EQ(shown, toolPasses(Start.addSecs(-3600), Start.addSecs(86400)));
}

TEST_F(PassesWindowTest, PassInProgressIsMarkedAndShownInTheSky)
{
    open();
    EXPECT_FALSE(hasRedPixel());  // the ISS is below the horizon at the start
    int issRow = 0;
    while (cell(issRow, PassesWindow::Satellite) != QString::fromStdString(IssName))
        ++issRow;
    input.now = QDateTime::fromSecsSinceEpoch(window->rows()[issRow].MaxElevationTime, QTimeZone::utc());
    // A new search may start from the new time and drop the passes that ended before it, so the
    // pass is looked for by name, not by its old row.
    const auto issInProgress = [&] {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (cell(row, PassesWindow::Satellite) == QString::fromStdString(IssName)
                && cell(row, PassesWindow::Status) == QStringLiteral("in progress"))
                return row;
        }
        return -1;
    };
    ASSERT_TRUE(WaitFor([&] { return issInProgress() >= 0; }, 3000));
    EXPECT_TRUE(table()->item(issInProgress(), PassesWindow::Satellite)->font().bold());
    EXPECT_TRUE(hasRedPixel());
    if (!qEnvironmentVariableIsEmpty("TELLWICK_PICTURES"))
        window->grab().save(qEnvironmentVariable("TELLWICK_PICTURES") + QStringLiteral("/passes.png"));
}

TEST_F(PassesWindowTest, DoubleClickChoosesTheRowsSatellite)
{
    open();
    QStringList chosen;
    QObject::connect(window.get(), &PassesWindow::satelliteChosen, [&](const QString &name) { chosen << name; });
    emit table()->cellDoubleClicked(1, PassesWindow::Aos);
    EXPECT_EQ(chosen, QStringList{cell(1, PassesWindow::Satellite)});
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

} // namespace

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
