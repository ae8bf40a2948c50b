/*
 * Drives rotctld through the shared daemon link: on each connection "\dump_state" is asked first
 * and gives the reach, then positions ("P") and stops ("S") are queued as settings and "get_pos"
 * is the reading. A position and a stop replace each other in the queue, so only the latest intent
 * goes out. The commanded position is taken from the argument line the daemon accepted, and the
 * park position on close uses the same line format.
 */
#include "hamlib/rotatorlink.h"

#include <cmath>

namespace {

// Hundredths of a degree, with a decimal point whatever the locale.
QByteArray PositionArguments(const AzEl &p)
{
    // For example azimuth 51.7 and elevation 45 give "51.70 45.00".
    return QByteArray::number(p.azimuth, 'f', 2) + ' ' + QByteArray::number(p.elevation, 'f', 2);
}

// The first of the names a daemon's version gives the value.
std::optional<double> NumberOf(const DaemonReply &reply, std::initializer_list<QByteArray> keys)
{
    // Keys are tried in order: the "Minimum Azimuth" spelling of the extended form first, then the
    // "min_az" spelling of key=value listings.
    for (const QByteArray &key : keys) {
        if (const std::optional<double> value = reply.number(key))
            return value;
    }
    return std::nullopt;
}

} // namespace

RotatorLink::RotatorLink(QObject *parent) : DaemonLink(QStringLiteral("Rotator"), parent)
{
    setGreeting("\\dump_state", "dump_state");
    addSetting("P", "set_pos");
    addSetting("S", "stop");
    setReading("p", "get_pos");
    connect(this, &DaemonLink::exchanged, this, [this](const DaemonCommand &command, const DaemonReply &reply) {
        if (command.name == "P" && reply.code == 0) {
            const QList<QByteArray> parts = command.arguments.split(' ');
            // The position is read back from the text that was sent, so it carries the two-decimal
            // rounding of PositionArguments.
            commanded_ = AzEl{parts.value(0).toDouble(), parts.value(1).toDouble()};
        }
    });
}

bool RotatorLink::point(const AzEl &position)
{
    if (!std::isfinite(position.azimuth) || !std::isfinite(position.elevation))
        return false;
    // A stop still waiting would undo the new position, so it is dropped.
    forget("S");
    want("P", PositionArguments(position));
    return true;
}

void RotatorLink::halt()
{
    forget("P");
    // Any position still waiting is dropped; true sends the stop even when one went out before.
    want("S", {}, true);
}

void RotatorLink::takeGreeting(const DaemonReply &reply)
{
    const auto azMin = NumberOf(reply, {"Minimum Azimuth", "min_az"});
    const auto azMax = NumberOf(reply, {"Maximum Azimuth", "max_az"});
    const auto elMin = NumberOf(reply, {"Minimum Elevation", "min_el"});
    const auto elMax = NumberOf(reply, {"Maximum Elevation", "max_el"});
    // A reach is kept only when the answer succeeded, all four limits were given and each minimum
    // lies below its maximum; anything else clears the reach from an earlier connection.
    if (reply.code == 0 && azMin && azMax && elMin && elMax && *azMin < *azMax && *elMin < *elMax)
        reach_ = RotatorReach{*azMin, *azMax, *elMin, *elMax};
    else
        reach_.reset();
    // Emitted in both cases, so the waiting positions go out even without a reach.
    emit reachRead();
}

void RotatorLink::close(const std::optional<AzEl> &park)
{
    // Without a park position only "q" is sent.
    quit(park ? DaemonCommand{"P", PositionArguments(*park), "set_pos"}.line() : QByteArray());
}

void RotatorLink::takeReading(const DaemonReply &reply)
{
    const std::optional<double> az = reply.number("Azimuth");
    const std::optional<double> el = reply.number("Elevation");
    // A reply lacking either angle changes nothing and emits nothing.
    if (!az || !el)
        return;
    position_ = AzEl{*az, *el};
    emit positionRead(*position_);
}
