#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

// A polar plot of the sky: north up, east right, the horizon as the outer circle, rings at 30 and
// 60 degrees of elevation. Shows one pass's track and where the satellite is now.
class SkyView : public QWidget {
    Q_OBJECT
public:
    explicit SkyView(QWidget *parent = nullptr);

    // Points are (azimuth, elevation) in degrees.
    void setTrack(const QList<QPointF> &track);
    void setPosition(const std::optional<QPointF> &position);
    // Where the antenna looks, drawn as a ring beside the satellite.
    void setAntenna(const std::optional<QPointF> &direction);
    void setCaption(const QString &caption);

    QSize sizeHint() const override { return {320, 340}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF toScreen(double azimuth, double elevation) const;
    double radius() const;
    QPointF centre() const;
    void drawGrid(QPainter &painter) const;

    QList<QPointF> track_;
    std::optional<QPointF> position_;
    std::optional<QPointF> antenna_;
    QString caption_;
};
