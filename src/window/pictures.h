#pragma once

#include <QIcon>
#include <QWidget>

// Small drawings of the station's world, painted rather than loaded so that nothing but the
// program has to ship.

// A satellite with two solar panels and an antenna.
class SatellitePicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A ground-station dish on its mast.
class AntennaPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The program's icon: the dish in a small square.
QIcon ProgramIcon();
