#pragma once

#include "station/displaymodel.h"

#include <QChartView>

#include <array>

class QBarCategoryAxis;
class QBarSet;
class QValueAxis;

// The statistics chart: the latest values only, one category named by the time label and five bars
// (RX, Total HTTP, Total HTTP OK, Total HTTP FAIL, Buffer). Values are updated in place, so a
// redraw per frame stays cheap.
class StatisticsChart : public QChartView {
    Q_OBJECT

public:
    explicit StatisticsChart(QWidget *parent = nullptr);

    // Shows `data`: row 0 columns 2 to 6 name the bars, row 1 column 1 is the category label,
    // row 1 columns 2 to 6 are the values (an empty cell counts as 0).
    void showData(const ChartData &data);
    // Every bar back to 0 until the next data.
    void reset();

    double value(int series) const;
    QString seriesName(int series) const;
    QString categoryLabel() const;

private:
    void setValue(int series, double value);
    void fitValueAxis();

    std::array<QBarSet *, 5> sets_{};
    QBarCategoryAxis *categories_;
    QValueAxis *values_;
};
