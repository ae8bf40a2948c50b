/*
 * Drives rigctld through the shared daemon link: the mode and frequency the station asks for are
 * queued as settings, "get_freq" is the reading, and the link's exchanged signal tells which
 * frequency the daemon accepted. The checks on mode, passband and frequency run before anything is
 * queued.
 */
#include "hamlib/riglink.h"

#include <cmath>

namespace {

// Longest mode name IsModeName accepts, in characters.
constexpr int LongestModeName = 12;

} // namespace

RigLink::RigLink(const QString &what, QObject *parent) : DaemonLink(what, parent)
{
    addSetting("M", "set_mode");
    addSetting("F", "set_freq", true);  // the operator's turn of the dial is read before it is overwritten
    setReading("f", "get_freq");
    // Only a frequency the daemon answered with RPRT 0 counts as commanded; a refused one leaves
    // the last accepted value.
    connect(this, &DaemonLink::exchanged, this, [this](const DaemonCommand &command, const DaemonReply &reply) {
        if (command.name == "F" && reply.code == 0)
            commanded_ = command.arguments.toLongLong();
    });
}

bool RigLink::IsModeName(const QString &mode)
{
    // Accepts 1 to 12 characters, each an uppercase A–Z, a digit or "-"; lowercase letters fail.
    if (mode.isEmpty() || mode.size() > LongestModeName)
        return false;
    for (QChar c : mode) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    }
    return true;
}

bool RigLink::setMode(const QString &mode, qint64 passbandHz)
{
    if (!IsModeName(mode) || passbandHz < 0 || passbandHz > WidestPassbandHz)
        return false;
    // The argument line is the mode and passband, for example "USB 2400"; true sends it even when
    // it repeats the last one.
    want("M", mode.toLatin1() + ' ' + QByteArray::number(passbandHz), true);
    return true;
}

bool RigLink::setFrequency(qint64 hz)
{
    if (hz < LowestHz || hz > HighestHz)
        return false;
    want("F", QByteArray::number(hz));
    return true;
}

void RigLink::close()
{
    quit({});
}

void RigLink::takeReading(const DaemonReply &reply)
{
    const std::optional<double> hz = reply.number("Frequency");
    // Magnitudes above 1e15 are dropped so that llround stays within range of a 64-bit integer.
    if (!hz || std::abs(*hz) > 1e15)
        return;
    frequency_ = std::llround(*hz);
    emit frequencyRead(*frequency_);
}
