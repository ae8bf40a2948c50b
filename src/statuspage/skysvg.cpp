/*
 * Draws a polar sky plot as SVG text. PointText maps azimuth and elevation into a drawing where
 * the zenith is the centre and the horizon lies at radius 100. SkySvg writes a fixed grid and
 * compass, then a polyline through the finite track points and a dot for the position.
 */
#include "statuspage/skysvg.h"

#include "statuspage/webtext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Radius = 100; // the horizon, in the drawing's units
constexpr double DegreesToRadians = 3.14159265358979323846 / 180;

// Rounded first, so that no "-0.0" appears.
QString Coordinate(double value)
{
    return QString::number(std::round(value * 10) / 10 + 0.0, 'f', 1);
}

// Where (azimuth, elevation) lies in the drawing; points below the horizon sit on it.
QString PointText(const SkyPoint &p)
{
    // Elevation 90 gives r 0 (the centre), 45 gives 50 and 0 gives 100; a negative elevation is
    // clamped to 0 and lands on the horizon.
    const double r = Radius * (90 - std::clamp(p.elevation, 0.0, 90.0)) / 90;
    const double a = p.azimuth * DegreesToRadians;
    // SVG's y grows downward, hence -cos. Azimuth 0 gives (0, -r), up; azimuth 90 gives (r, 0),
    // right.
    return Coordinate(r * std::sin(a)) + u',' + Coordinate(-r * std::cos(a));
}

bool Finite(const SkyPoint &p)
{
    return std::isfinite(p.azimuth) && std::isfinite(p.elevation);
}

} // namespace

QString SkySvg(const QList<SkyPoint> &track, const std::optional<SkyPoint> &position, const QString &caption)
{
    // The caption is escaped once and used as both title and label. Rings of 66.7 and 33.3 are
    // elevations 30 and 60 by PointText's formula, and the 118 margin leaves room for the compass
    // letters.
    QString svg = QStringLiteral(
        "<svg id=\"sky\" viewBox=\"-118 -118 236 236\" role=\"img\" aria-label=\"%1\">"
        "<title>%1</title>"
        "<g class=\"grid\"><circle r=\"100\"/><circle r=\"66.7\"/><circle r=\"33.3\"/>"
        "<line x1=\"0\" y1=\"-100\" x2=\"0\" y2=\"100\"/><line x1=\"-100\" y1=\"0\" x2=\"100\" y2=\"0\"/></g>"
        "<g class=\"compass\"><text x=\"0\" y=\"-105\">N</text><text x=\"109\" y=\"4\">E</text>"
        "<text x=\"0\" y=\"114\">S</text><text x=\"-109\" y=\"4\">W</text></g>")
                      .arg(HtmlEscaped(caption));
    QStringList points;
    for (const SkyPoint &p : track)
        if (Finite(p))
            points << PointText(p);
    // A polyline needs at least two points; a lone finite point draws nothing.
    if (points.size() > 1)
        svg += QStringLiteral("<polyline class=\"track\" points=\"%1\"/>").arg(points.join(u' '));
    if (position && Finite(*position)) {
        // QString::number never writes a comma, so the split yields exactly x and y.
        const QStringList xy = PointText(*position).split(u',');
        svg += QStringLiteral("<circle class=\"sat\" r=\"5\" cx=\"%1\" cy=\"%2\"/>").arg(xy[0], xy[1]);
    }
    return svg + QStringLiteral("</svg>");
}
