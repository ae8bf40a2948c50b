/*
 * Paints a satellite and a ground-station dish with QPainter instead of loading images. Both are
 * drawn on a 100 x 100 canvas that FitCanvas maps into whatever rectangle is given. The two
 * picture widgets repaint on each paint event, and the program icon draws the dish over a dark
 * rounded square at 16, 32 and 64 pixels.
 */
#include "window/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Both drawings are made on a 100 x 100 canvas scaled into the target rectangle.
void FitCanvas(QPainter &painter, const QRectF &target)
{
    // The square of the shorter side, centred: a 200 x 100 target gets side 100, origin (50, 0)
    // and scale 1.
    const double side = std::min(target.width(), target.height());
    painter.translate(target.center().x() - side / 2, target.center().y() - side / 2);
    painter.scale(side / 100.0, side / 100.0);
}

void DrawSatellite(QPainter &painter, const QRectF &target)
{
    // save and restore keep the canvas transform from leaking into the caller's painter.
    painter.save();
    FitCanvas(painter, target);
    painter.translate(50, 50);
    // Tilts the whole satellite 25° anticlockwise about the canvas centre.
    painter.rotate(-25);
    const QPen outline(QColor(0x40, 0x40, 0x40), 1.2);
    painter.setPen(outline);

    // Solar panels with their cells.
    for (double side : {-1.0, 1.0}) {
        // Panels span -46..-14 and 14..46 across the centre.
        const QRectF panel(side < 0 ? -46 : 14, -9, 32, 18);
        painter.setBrush(QColor(0x1F, 0x3A, 0x7A));
        painter.drawRect(panel);
        painter.setPen(QPen(QColor(0x8F, 0xA8, 0xD8), 0.6));
        // A line every 8 units splits each 32-wide panel into four cells.
        for (double x = panel.left() + 8; x < panel.right(); x += 8)
            painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
        painter.drawLine(QPointF(panel.left(), 0), QPointF(panel.right(), 0));
        painter.setPen(outline);
        // A short strut from the panel's inner edge (±14) to the body's side (±10).
        painter.drawLine(QPointF(side * 14, 0), QPointF(side * 10, 0));
    }
    // Body, foil-wrapped, and a whip antenna.
    painter.setBrush(QColor(0xD9, 0xA4, 0x41));
    painter.drawRect(QRectF(-10, -12, 20, 24));
    painter.drawLine(QPointF(0, 12), QPointF(0, 30));
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawEllipse(QPointF(0, 30), 1.5, 1.5);
    painter.restore();
}

void DrawAntenna(QPainter &painter, const QRectF &target)
{
    painter.save();
    FitCanvas(painter, target);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));

    // Mast and feet.
    painter.setBrush(QColor(0x90, 0x90, 0x90));
    painter.drawRect(QRectF(46, 52, 8, 38));
    painter.drawLine(QPointF(34, 92), QPointF(66, 92));

    // Dish tilted towards the sky, with its feed arm.
    painter.translate(50, 48);
    painter.rotate(-35);
    QPainterPath dish;
    dish.moveTo(-34, 0);
    dish.quadTo(0, 30, 34, 0);
    dish.closeSubpath();
    painter.setBrush(QColor(0xE8, 0xE8, 0xE8));
    painter.drawPath(dish);
    painter.drawLine(QPointF(0, 14), QPointF(0, -22));
    painter.setBrush(QColor(0xCC, 0x00, 0x33));
    painter.drawEllipse(QPointF(0, -24), 3, 3);

    // Waves going up to the satellite.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x00, 0x66, 0xCC), 1.5));
    // Three arcs with radii 8, 14 and 20 around the feed at (0, -24). Qt measures arc angles in
    // sixteenths of a degree, so this is the 90° arc from 45° to 135°, opening upward.
    for (int r = 8; r <= 20; r += 6)
        painter.drawArc(QRectF(-r, -24 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    painter.restore();
}

} // namespace

void SatellitePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSatellite(painter, rect());
}

void AntennaPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawAntenna(painter, rect());
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        // Filled transparent, so the corners outside the rounded square stay clear.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x00, 0x40, 0x40));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
        DrawAntenna(painter, QRectF(0, 0, size, size));
        // Painting is finished before the pixmap is added to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
