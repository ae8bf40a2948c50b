#pragma once

#include "station/passesinput.h"
#include "station/passforecast.h"
#include "track/passtable.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class QTableWidget;
class SkyView;

// The coming passes over the next 24 hours and a sky view of the selected satellite's current or
// next pass. Non-modal; its PassForecast searches beside it, so the window never waits, and a
// window closed before a search ends just drops the result.
class PassesWindow : public QWidget {
    Q_OBJECT
public:
    enum Column { Status, Satellite, Aos, Los, Duration, MaxElevation, MaxElevationTime, AosAzimuth, LosAzimuth, Columns };

    explicit PassesWindow(const PassesInput &input, QWidget *parent = nullptr);

    const std::vector<PassRow> &rows() const;
    bool isSearching() const;

public slots:
    // New element sets: search again at once.
    void elementSetsChanged();

signals:
    void satelliteChosen(const QString &name);
    // A search ended and the table shows its rows.
    void passesShown();

private:
    void tick();
    void showSearch();
    void fillTable();
    void markPassesInProgress(UtcSeconds now);
    void showSky(UtcSeconds now);
    void chooseRow(int row);

    const PassesInput &input_;
    PassForecast *forecast_;
    QTableWidget *table_;
    SkyView *sky_;
    QTimer tick_;
};
