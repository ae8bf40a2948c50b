#pragma once

#include "station/confinit.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

// Shown when a station directory holds no conf.ini: offers to write one, asking what every station
// must say (call sign, position, telemetry server) and the element-set file, which may be left for
// later. It checks each answer as it is typed, the way the station will read it, and writes nothing
// while one is wrong.
class NewStationDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewStationDialog(const QString &stationDir, QWidget *parent = nullptr);

    // The answers as conf.ini gets them: the call sign in capitals, the position as signed degrees.
    NewStation answers() const;
    // What keeps the answers from being written, one line each; empty when they can be.
    QStringList problems() const;
    // What the station will make of the answers (the call sign in capitals, an element-set file left
    // for later), one line each.
    QStringList notes() const;

private:
    void check();
    void chooseElementSets();
    QString elementSetsProblem() const;

    QString stationDir_;
    QLineEdit *callSign_;
    QLineEdit *latitude_;
    QLineEdit *longitude_;
    QLineEdit *server_;
    QLineEdit *elementSets_;
    QLabel *checks_;
    QPushButton *create_;
};

// The event-log line of a station whose conf.ini was written without an element-set file.
QString NoElementSetsYetLine();
