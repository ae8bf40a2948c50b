#include "window/skyview.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180;
constexpr int CaptionHeight = 20;
constexpr int LabelSpace = 18;

} // namespace

SkyView::SkyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("skyView"));
    setMinimumSize(200, 220);
}

void SkyView::setTrack(const QList<QPointF> &track)
{
    track_ = track;
    update();
}

void SkyView::setPosition(const std::optional<QPointF> &position)
{
    position_ = position;
    update();
}

void SkyView::setAntenna(const std::optional<QPointF> &direction)
{
    antenna_ = direction;
    update();
}

void SkyView::setCaption(const QString &caption)
{
    caption_ = caption;
    update();
}

double SkyView::radius() const
{
    return std::max(10.0, std::min(width(), height() - CaptionHeight) / 2.0 - LabelSpace);
}

QPointF SkyView::centre() const
{
    return {width() / 2.0, CaptionHeight + (height() - CaptionHeight) / 2.0};
}

QPointF SkyView::toScreen(double azimuth, double elevation) const
{
    const double r = radius() * (90 - std::clamp(elevation, 0.0, 90.0)) / 90;
    return centre() + QPointF(r * std::sin(azimuth * DegreesToRadians), -r * std::cos(azimuth * DegreesToRadians));
}

void SkyView::drawGrid(QPainter &painter) const
{
    painter.setPen(QPen(Qt::gray, 1));
    for (double elevation : {0.0, 30.0, 60.0}) {
        const double r = radius() * (90 - elevation) / 90;
        painter.drawEllipse(centre(), r, r);
    }
    painter.drawLine(toScreen(0, 0), toScreen(180, 0));
    painter.drawLine(toScreen(90, 0), toScreen(270, 0));
    painter.setPen(Qt::black);
    const QList<std::pair<double, QString>> compass = {
        {0, QStringLiteral("N")}, {90, QStringLiteral("E")}, {180, QStringLiteral("S")}, {270, QStringLiteral("W")}};
    for (const auto &[azimuth, label] : compass) {
        const QPointF edge = toScreen(azimuth, 0);
        const QPointF outward = (edge - centre()) / radius() * (LabelSpace / 2.0 + 2);
        painter.drawText(QRectF(edge + outward - QPointF(10, 10), QSizeF(20, 20)), Qt::AlignCenter, label);
    }
}

void SkyView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    painter.drawText(QRectF(0, 0, width(), CaptionHeight), Qt::AlignCenter, caption_);
    drawGrid(painter);
    if (track_.size() > 1) {
        QPainterPath path(toScreen(track_.first().x(), track_.first().y()));
        for (const QPointF &point : track_)
            path.lineTo(toScreen(point.x(), point.y()));
        painter.setPen(QPen(QColor(0, 100, 0), 2));
        painter.drawPath(path);
    }
    if (position_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(toScreen(position_->x(), position_->y()), 5, 5);
    }
    if (antenna_) {
        painter.setPen(QPen(Qt::blue, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(toScreen(antenna_->x(), antenna_->y()), 9, 9);
    }
}
