#pragma once

// The passes window on fixed satellites, a fixed station and a clock the test sets, offscreen.
#include "window/passeswindow.h"
#include "window/skyview.h"
#include "samplesets.h"
#include "tempstation.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTableWidget>
#include <QTimeZone>

#include <memory>

inline const std::string Ao7Name = "AO-7";
inline const std::string Ao7Line1 = "1 07530U 74089B   22262.15413032 -.00000041  00000-0  51213-4 0  9998";
inline const std::string Ao7Line2 = "2 07530 101.8523 236.9478 0012312 134.6427 333.2012 12.53651927186631";
inline const QDateTime Start = QDateTime::fromString(QStringLiteral("2022-09-19T08:05:09Z"), Qt::ISODate);

class FixedInput : public PassesInput {
public:
    std::vector<NamedElements> satellites;
    StationSite where{48.15, 11.58, 0.52};
    QDateTime now = Start;
    QString selected;
    double minimum = 0;
    std::optional<AzEl> antenna;

    std::vector<NamedElements> passSatellites() const override { return satellites; }
    std::optional<AzEl> antennaDirection() const override { return antenna; }

    StationSite site() const override { return where; }
    QDateTime nowUtc() const override { return now; }
    QString selectedName() const override { return selected; }
    double minElevation() const override { return minimum; }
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

    SkyView *sky() const { return window->findChild<SkyView *>(); }

    void open(const QString &placeFile = {})
    {
        window = std::make_unique<PassesWindow>(input, placeFile);
        window->show();
        ASSERT_TRUE(WaitFor([&] { return !window->rows().empty(); }, 10000));
    }

    // The row of `satellite` whose status is `status`, or -1.
    int rowOf(const std::string &satellite, const QString &status) const
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (cell(row, PassesWindow::Satellite) == QString::fromStdString(satellite)
                && cell(row, PassesWindow::Status) == status)
                return row;
        }
        return -1;
    }

    // Moves the clock to the highest second of the ISS's first pass and waits until the table marks
    // it in progress; returns its row. A new search may start from the new time and drop the passes
    // that ended before it, so the pass is looked for by name, not by its old row.
    int moveIntoIssPass()
    {
        const auto first = std::find_if(window->rows().begin(), window->rows().end(),
                                        [](const PassRow &row) { return row.Satellite == IssName; });
        EXPECT_NE(first, window->rows().end());
        input.now = QDateTime::fromSecsSinceEpoch(first->MaxElevationTime, QTimeZone::utc());
        WaitFor([&] { return rowOf(IssName, QStringLiteral("in progress")) >= 0; }, 3000);
        return rowOf(IssName, QStringLiteral("in progress"));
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
