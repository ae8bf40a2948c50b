#pragma once

#include "station/passesinput.h"
#include "track/passtable.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>

#include <vector>

class QTableWidget;
class SkyView;

// The coming passes over the next 24 hours and a sky view of the selected satellite's current or
// next pass. Non-modal; the search runs on a worker thread, again every 10 minutes and whenever
// the element sets change, so the window never waits for it. The search works on copies of its
// inputs: a window closed before it ends just drops the result.
class PassesWindow : public QWidget {
    Q_OBJECT
public:
    enum Column { Status, Satellite, Aos, Los, Duration, MaxElevation, MaxElevationTime, AosAzimuth, LosAzimuth, Columns };

    explicit PassesWindow(const PassesInput &input, QWidget *parent = nullptr);

    const std::vector<PassRow> &rows() const { return rows_; }
    bool isSearching() const { return search_.isRunning(); }

public slots:
    // New element sets: search again at once.
    void elementSetsChanged();

signals:
    void satelliteChosen(const QString &name);
    // A search ended and the table shows its rows.
    void passesShown();

private:
    void tick();
    void startSearch();
    void showSearch();
    void fillTable();
    void markPassesInProgress(UtcSeconds now);
    void showSky(UtcSeconds now);
    void chooseRow(int row);

    const PassesInput &input_;
    QTableWidget *table_;
    SkyView *sky_;
    QTimer tick_;
    QFutureWatcher<std::vector<PassRow>> search_;
    std::vector<PassRow> rows_;
    QDateTime nextSearch_;
    bool searchAgain_ = false;  // element sets changed while a search ran
};
