#pragma once

#include "station/confinit.h"

#include <QDialog>

class QLineEdit;

// Shown when a station directory holds no conf.ini: offers to write one, asking only what every
// station must say (call sign, position, telemetry server).
class NewStationDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewStationDialog(const QString &stationDir, QWidget *parent = nullptr);

    NewStation answers() const;

private:
    QLineEdit *callSign_;
    QLineEdit *latitude_;
    QLineEdit *longitude_;
    QLineEdit *server_;
};
