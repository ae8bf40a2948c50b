/*
 * Shows the station's latest statistics as a bar chart with a single category and one bar per
 * entry of `sets_`. The constructor builds the chart, its axes and its bars once. `showData` and
 * `reset` then change only the first value of each bar and the category label, in place. Each of
 * them ends with `fitValueAxis`, which recomputes the value axis from the current bars so that the
 * tallest one keeps room above it for its label.
 */
#include "window/statisticschart.h"

#include "window/windowstyle.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The value axis always has this many equal steps from 0 to its top; the tick count below is one
// more than this.
constexpr int TickIntervals = 5;

// The smallest of 1, 2 and 5 times a power of ten that is at least `step`, for round axis labels.
double RoundStep(double step)
{
    // `step` is at least 1 here, so `power` is the power of ten at or below it. Example: for 8.51,
    // `power` is 1 and the loop returns 10.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= step)
            return factor * power;
    }
    return 10.0 * power;
}

} // namespace

StatisticsChart::StatisticsChart(QWidget *parent)
    : QChartView(parent), categories_(new QBarCategoryAxis), values_(new QValueAxis)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(WindowColour);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(SansFont(8.25));

    auto *series = new QBarSeries;
    // Each bar gets one value of 0 at once, so `at(0)` is valid for every set from the start.
    for (size_t i = 0; i < sets_.size(); ++i) {
        sets_[i] = new QBarSet(QString());
        sets_[i]->append(0);
        sets_[i]->setColor(QColor(QRgb(ChartSeriesColours[i])));
        sets_[i]->setBorderColor(QColor(QRgb(ChartSeriesColours[i])).darker(130));
        sets_[i]->setLabelColor(Qt::black);
        series->append(sets_[i]);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(12);
    chart->addSeries(series);

    // One empty category, so `categoryLabel` can read entry 0 before any data comes.
    categories_->setCategories({QString()});
    categories_->setLabelsFont(SansFont(8.25));
    values_->setLabelFormat(QStringLiteral("%.0f"));
    values_->setLabelsFont(SansFont(8.25));
    // Six ticks mark five intervals, and the top is always five steps, so every tick falls on a
    // multiple of the round step.
    values_->setTickCount(TickIntervals + 1);
    chart->addAxis(categories_, Qt::AlignBottom);
    chart->addAxis(values_, Qt::AlignLeft);
    series->attachAxis(categories_);
    series->attachAxis(values_);
    // With every bar at 0 this sets the range to 0 to 5.
    fitValueAxis();

    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
}

void StatisticsChart::showData(const ChartData &data)
{
    for (size_t i = 0; i < sets_.size(); ++i) {
        // Columns 2 to 6 of rows 0 and 1 belong to bars 0 to 4.
        const QString name = data[0][i + 2].toString();
        if (sets_[i]->label() != name)
            sets_[i]->setLabel(name);
        setValue(int(i), data[1][i + 2].toDouble());
    }
    const QString label = data[1][1].toString();
    if (categoryLabel() != label)
        categories_->setCategories({label});
    fitValueAxis();
}

void StatisticsChart::reset()
{
    for (size_t i = 0; i < sets_.size(); ++i)
        setValue(int(i), 0);
    fitValueAxis();
}

double StatisticsChart::value(int series) const
{
    return sets_.at(size_t(series))->at(0);
}

QString StatisticsChart::seriesName(int series) const
{
    return sets_.at(size_t(series))->label();
}

QString StatisticsChart::categoryLabel() const
{
    return categories_->at(0);
}

void StatisticsChart::setValue(int series, double value)
{
    // Replacing only a changed value avoids needless updates of the bar.
    if (sets_[size_t(series)]->at(0) != value)
        sets_[size_t(series)]->replace(0, value);
}

// Room above the highest bar for its label, on round numbers.
void StatisticsChart::fitValueAxis()
{
    // Starting at 0 keeps the axis from going below zero even if every value is negative.
    double highest = 0;
    for (const QBarSet *set : sets_)
        highest = std::max(highest, set->at(0));
    // The 1.15 leaves headroom for the labels outside the bar ends. Example: a highest bar of 37
    // gives 37 × 1.15 / 5 = 8.51, rounded up to a step of 10 and a top of 50; with all bars at 0
    // the step is 1 and the top 5.
    const double step = RoundStep(std::max(1.0, highest * 1.15 / TickIntervals));
    const double top = step * TickIntervals;
    if (values_->max() != top || values_->min() != 0)
        values_->setRange(0, top);
}
