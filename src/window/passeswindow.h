#pragma once

#include "passes/passesinput.h"
#include "track/passtable.h"
#include "window/skyview.h"

#include <QTimer>
#include <QWidget>

#include <map>
#include <tuple>
#include <vector>

class PassForecast;
class QSplitter;
class QTableWidget;

// The coming passes over the next 24 hours and a sky view of one pass: the highlighted row's, or
// else the selected satellite's current or next one, whose live position stays marked. Non-modal;
// its PassForecast searches beside it, so the window never waits, and a window closed before a
// search ends just drops the result. A pass leaves the table at its LOS.
class PassesWindow : public QWidget {
    Q_OBJECT
public:
    enum Column { Status, Satellite, Aos, Los, Duration, MaxElevation, MaxElevationTime, AosAzimuth, LosAzimuth, Columns };

    // `placeFile`: where the window keeps its size and place between runs; empty: nowhere.
    explicit PassesWindow(const PassesInput &input, const QString &placeFile = {}, QWidget *parent = nullptr);

    // The passes listed, by AOS.
    const std::vector<PassRow> &rows() const { return rows_; }

public slots:
    // New element sets: search again at once.
    void elementSetsChanged();

signals:
    void satelliteChosen(const QString &name);
    // A search ended and the table shows its rows.
    void passesShown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tick();
    void showSearch();
    void fillTable();
    void fillRow(int row);
    void dropPassesGone(UtcSeconds now);
    void markPassesInProgress(UtcSeconds now);
    void fitColumns();
    void showSky(UtcSeconds now);
    const SkyPass &skyPassOf(const PassRow &row);
    const NamedElements *satellite(const std::string &name) const;
    void chooseRow(int row);
    void placeWindow();

    const PassesInput &input_;
    QString placeFile_;
    PassForecast *forecast_;
    QTableWidget *table_;
    SkyView *sky_;
    QSplitter *splitter_;
    QTimer tick_;
    std::vector<NamedElements> satellites_; // those of the rows shown, with their elements
    std::vector<PassRow> rows_;             // the forecast's, less those that have set since
    std::map<std::tuple<std::string, UtcSeconds, UtcSeconds>, SkyPass> skyPasses_;
};
