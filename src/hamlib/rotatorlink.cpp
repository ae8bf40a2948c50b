#include "hamlib/rotatorlink.h"

#include <cmath>

namespace {

// Hundredths of a degree, with a decimal point whatever the locale.
QByteArray PositionArguments(const AzEl &p)
{
    return QByteArray::number(p.azimuth, 'f', 2) + ' ' + QByteArray::number(p.elevation, 'f', 2);
}

} // namespace

RotatorLink::RotatorLink(QObject *parent) : DaemonLink(QStringLiteral("Rotator"), parent)
{
    addSetting("P", "set_pos");
    setReading("p", "get_pos");
    connect(this, &DaemonLink::exchanged, this, [this](const DaemonCommand &command, const DaemonReply &reply) {
        if (command.name == "P" && reply.code == 0) {
            const QList<QByteArray> parts = command.arguments.split(' ');
            commanded_ = AzEl{parts.value(0).toDouble(), parts.value(1).toDouble()};
        }
    });
}

bool RotatorLink::point(const AzEl &position)
{
    if (!std::isfinite(position.azimuth) || !std::isfinite(position.elevation))
        return false;
    want("P", PositionArguments(position));
    return true;
}

void RotatorLink::close(const std::optional<AzEl> &park)
{
    quit(park ? DaemonCommand{"P", PositionArguments(*park), "set_pos"}.line() : QByteArray());
}

void RotatorLink::takeReading(const DaemonReply &reply)
{
    const std::optional<double> az = reply.number("Azimuth");
    const std::optional<double> el = reply.number("Elevation");
    if (!az || !el)
        return;
    position_ = AzEl{*az, *el};
    emit positionRead(*position_);
}
