/*
 * Draws a polar plot of the sky, with a caption strip above a circle of the horizon. Each setter
 * stores its value and schedules a repaint. paintEvent draws the grid, the faint live track, the
 * shown track, its marks and arrow, the texts, the position and the antenna ring, in that order,
 * so later items lie on top. texts() and arrow() compute their geometry from the current size and
 * state.
 */
#include "window/skyview.h"

#include "common/displaytext.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180;
// Pixels kept at the top for the caption.
constexpr int CaptionHeight = 20;
// Margin between the horizon circle and the view's edge, where the compass letters go.
constexpr int LabelSpace = 18;
constexpr double ArrowSize = 9;
const QColor TrackColour(0, 100, 0);
const QColor LiveTrackColour(170, 170, 170);
const QColor RingLabelColour(120, 120, 120);

// Keeps the start point and direction and sets the length.
QLineF Shortened(const QLineF &line, double length)
{
    QLineF shortened = line;
    shortened.setLength(length);
    return shortened;
}

} // namespace

SkyView::SkyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("skyView"));
    setMinimumSize(200, 220);
}

void SkyView::setPass(const SkyPass &pass)
{
    pass_ = pass;
    update();
}

void SkyView::setLivePass(const SkyPass &pass)
{
    live_ = pass;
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
    // Half the shorter side of the area below the caption, less the label margin, and never under
    // 10. For 240 x 300: min(240, 280) / 2 - 18 = 102.
    return std::max(10.0, std::min(width(), height() - CaptionHeight) / 2.0 - LabelSpace);
}

QPointF SkyView::centre() const
{
    // The middle of the area below the caption: (120, 160) for 240 x 300.
    return {width() / 2.0, CaptionHeight + (height() - CaptionHeight) / 2.0};
}

QPointF SkyView::toScreen(double azimuth, double elevation) const
{
    // Elevation is clamped, so points below the horizon land on the outer circle and 90° lands on
    // the centre. Azimuth 0 points up and 90 points right. With radius 102, elevation 30 lies 68
    // pixels out.
    const double r = radius() * (90 - std::clamp(elevation, 0.0, 90.0)) / 90;
    return centre() + QPointF(r * std::sin(azimuth * DegreesToRadians), -r * std::cos(azimuth * DegreesToRadians));
}

// A mark's text beside its point, on the side away from the centre so it does not cover the track.
SkyView::Text SkyView::markText(const QPointF &sky, const QString &text) const
{
    const QPointF at = toScreen(sky);
    const QRectF box(QPointF(0, 0), QSizeF(fontMetrics().horizontalAdvance(text) + 2, fontMetrics().height()));
    // The side away from the centre is chosen on each axis; a point exactly level with the centre
    // goes right or down.
    const QPointF away = at - centre();
    QRectF placed = box.translated(at.x() + (away.x() >= 0 ? 6 : -6 - box.width()),
                                   at.y() + (away.y() >= 0 ? 2 : -2 - box.height()));
    // Kept inside the view.
    placed.moveLeft(std::clamp(placed.left(), 0.0, std::max(0.0, width() - placed.width())));
    placed.moveTop(std::clamp(placed.top(), double(CaptionHeight), std::max(0.0, height() - placed.height())));
    return {Text::Mark, placed, text};
}

QList<SkyView::Text> SkyView::texts() const
{
    QList<Text> texts;
    // The caption box is 8 pixels narrower than the view and starts at x = 4, leaving 4 pixels on
    // each side.
    const int captionWidth = std::max(0, width() - 8);
    texts.append({Text::Caption, QRectF(4, 0, captionWidth, CaptionHeight),
                  fontMetrics().elidedText(caption_, Qt::ElideMiddle, captionWidth)});
    const QList<std::pair<double, QString>> compass = {
        {0, QStringLiteral("N")}, {90, QStringLiteral("E")}, {180, QStringLiteral("S")}, {270, QStringLiteral("W")}};
    for (const auto &[azimuth, label] : compass) {
        const QPointF edge = toScreen(azimuth, 0);
        // Direction from the centre, scaled to LabelSpace / 2 + 2 = 11 pixels beyond the horizon;
        // a 20 x 20 box is centred there.
        const QPointF outward = (edge - centre()) / radius() * (LabelSpace / 2.0 + 2);
        texts.append({Text::Compass, QRectF(edge + outward - QPointF(10, 10), QSizeF(20, 20)), label});
    }
    // Ring labels just east of north, where a ring meets the north line.
    for (int elevation : {0, 30, 60}) {
        const QPointF top = toScreen(0, elevation);
        texts.append({Text::RingLabel, QRectF(top + QPointF(3, 1), QSizeF(30, fontMetrics().height())),
                      DegreesText(elevation, 0)});
    }
    // Marks need a track of at least two points, the same test that drawMarks uses.
    if (pass_.track.size() > 1) {
        if (!pass_.aosTime.isEmpty())
            texts.append(markText(pass_.track.first(), QStringLiteral("AOS ") + pass_.aosTime));
        if (!pass_.losTime.isEmpty())
            texts.append(markText(pass_.track.last(), QStringLiteral("LOS ") + pass_.losTime));
    }
    return texts;
}

// A third, half or two thirds along the track, pointing the way the satellite moves, wherever the
// live position does not cover it; none where the track is too short on the screen to show a
// direction (a geostationary satellite's day).
std::optional<QLineF> SkyView::arrow() const
{
    // Needs at least three points, because each candidate takes its direction from the points on
    // either side of it.
    const qsizetype n = pass_.track.size();
    if (n < 3)
        return std::nullopt;
    std::optional<QLineF> chosen;
    // Candidates are tried in this order: the middle, then a third, then two thirds along. With n
    // = 10 they are 5, 3 and 6, clamped into 1..n-2.
    for (const qsizetype at : {n / 2, n / 3, 2 * n / 3}) {
        const qsizetype i = std::clamp<qsizetype>(at, 1, n - 2);
        const QLineF along(toScreen(pass_.track[i - 1]), toScreen(pass_.track[i + 1]));
        // A step under 2 pixels gives no arrow at all; the later candidates are not tried.
        if (along.length() < 2)
            return std::nullopt;
        const QPointF tip = toScreen(pass_.track[i]);
        // The tail sits ArrowSize (9 pixels) back from the tip along the direction of travel.
        chosen = QLineF(tip - (along.p2() - along.p1()) / along.length() * ArrowSize, tip);
        // Stops at the first tip more than 27 pixels from the live position; if none is, the last
        // candidate is kept.
        if (!position_ || QLineF(tip, toScreen(*position_)).length() > 3 * ArrowSize)
            break;
    }
    return chosen;
}

void SkyView::drawGrid(QPainter &painter) const
{
    painter.setPen(QPen(Qt::gray, 1));
    for (double elevation : {0.0, 30.0, 60.0}) {
        // The same radius formula that toScreen uses.
        const double r = radius() * (90 - elevation) / 90;
        painter.drawEllipse(centre(), r, r);
    }
    // North-south and east-west lines across the horizon circle.
    painter.drawLine(toScreen(0, 0), toScreen(180, 0));
    painter.drawLine(toScreen(90, 0), toScreen(270, 0));
}

void SkyView::drawTrack(QPainter &painter, const SkyPass &pass, const QPen &pen) const
{
    if (pass.track.size() < 2)
        return;
    QPainterPath path(toScreen(pass.track.first()));
    for (const QPointF &point : pass.track)
        path.lineTo(toScreen(point));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void SkyView::drawMarks(QPainter &painter) const
{
    if (pass_.track.size() < 2)
        return;
    // White-filled: a circle at AOS and a square at LOS.
    painter.setPen(QPen(TrackColour, 1.5));
    painter.setBrush(Qt::white);
    if (!pass_.aosTime.isEmpty())
        painter.drawEllipse(toScreen(pass_.track.first()), 3.5, 3.5);
    if (!pass_.losTime.isEmpty()) {
        const QPointF los = toScreen(pass_.track.last());
        painter.drawRect(QRectF(los - QPointF(3.5, 3.5), QSizeF(7, 7)));
    }
}

void SkyView::drawArrow(QPainter &painter) const
{
    const std::optional<QLineF> shaft = arrow();
    if (!shaft)
        return;
    // Two lines of ArrowSize run back from the tip at ±28°; their ends and the tip form the filled
    // arrowhead.
    const QLineF back(shaft->p2(), shaft->p1());
    QLineF left = Shortened(back, ArrowSize);
    left.setAngle(back.angle() + 28);
    QLineF right = Shortened(back, ArrowSize);
    right.setAngle(back.angle() - 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TrackColour);
    painter.drawPolygon(QPolygonF({shaft->p2(), left.p2(), right.p2()}));
}

void SkyView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    drawGrid(painter);
    // The live track goes first so the shown pass is drawn over it.
    drawTrack(painter, live_, QPen(LiveTrackColour, 2, Qt::DashLine));
    drawTrack(painter, pass_, QPen(TrackColour, 2));
    drawMarks(painter);
    drawArrow(painter);
    for (const Text &text : texts()) {
        // Ring labels are grey; the caption and compass letters are centred in their boxes, and
        // mark texts sit top-left in theirs.
        painter.setPen(text.kind == Text::RingLabel ? RingLabelColour : palette().color(QPalette::Text));
        const bool centred = text.kind == Text::Caption || text.kind == Text::Compass;
        painter.drawText(text.box, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop, text.text);
    }
    if (position_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(toScreen(*position_), 5, 5);
    }
    if (antenna_) {
        painter.setPen(QPen(Qt::blue, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(toScreen(antenna_->x(), antenna_->y()), 9, 9);
    }
}
