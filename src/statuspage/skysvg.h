#pragma once

#include "statuspage/statussnapshot.h"

#include <QString>

// The sky as an inline SVG polar plot: north up, east right, the horizon as the outer circle,
// rings at 30 and 60 degrees, the pass track as a line and the satellite as a dot while it is up.
QString SkySvg(const QList<SkyPoint> &track, const std::optional<SkyPoint> &position, const QString &caption);
