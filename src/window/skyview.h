#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

// A pass as the sky view draws it: its track in time order, as (azimuth, elevation) in degrees,
// and the times of its AOS and LOS. A track cut by the search range has no mark at that end.
struct SkyPass {
    QList<QPointF> track;
    QString aosTime; // empty: no AOS mark
    QString losTime; // empty: no LOS mark

    bool isEmpty() const { return track.isEmpty(); }
};

// A polar plot of the sky: north up, east right, the horizon as the outer circle, rings at 0, 30
// and 60 degrees of elevation with their labels. Shows one pass with its AOS and LOS marks and an
// arrow for the direction of travel, the live pass faintly when another one is shown, and where
// the selected satellite is now.
class SkyView : public QWidget {
    Q_OBJECT
public:
    // A text written on the view, where it stands.
    struct Text {
        enum Kind { Caption, Compass, RingLabel, Mark };
        Kind kind;
        QRectF box;
        QString text;
    };

    explicit SkyView(QWidget *parent = nullptr);

    void setPass(const SkyPass &pass);
    // The selected satellite's current pass, drawn faintly under the one shown; empty: none.
    void setLivePass(const SkyPass &pass);
    void setPosition(const std::optional<QPointF> &position);
    // Where the antenna looks, drawn as a ring beside the satellite.
    void setAntenna(const std::optional<QPointF> &direction);
    void setCaption(const QString &caption);

    const SkyPass &pass() const { return pass_; }
    // Every text the view writes, the caption (shortened in the middle to fit) first.
    QList<Text> texts() const;
    // The arrow on the shown track, from its tail to its tip in the view's coordinates.
    std::optional<QLineF> arrow() const;
    // Where a sky position (azimuth, elevation) is drawn.
    QPointF toScreen(const QPointF &sky) const { return toScreen(sky.x(), sky.y()); }

    QSize sizeHint() const override { return {240, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF toScreen(double azimuth, double elevation) const;
    double radius() const;
    QPointF centre() const;
    void drawGrid(QPainter &painter) const;
    void drawTrack(QPainter &painter, const SkyPass &pass, const QPen &pen) const;
    void drawMarks(QPainter &painter) const;
    void drawArrow(QPainter &painter) const;
    Text markText(const QPointF &sky, const QString &text) const;

    SkyPass pass_;
    SkyPass live_;
    std::optional<QPointF> position_;
    std::optional<QPointF> antenna_;
    QString caption_;
};
