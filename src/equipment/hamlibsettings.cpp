/*
 * Reads the values of conf.ini's rotator and rig keys. Each reader returns Taken or a text naming
 * what is wrong. The number, step and park readers write to their target only when the value is
 * taken. SettleHamlibSettings runs after every line is read: it repairs an impossible azimuth
 * range and pulls the park position into the limits.
 */
#include "equipment/hamlibsettings.h"

#include "common/text.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Taken;  // no problem: the value was taken

std::optional<double> InRange(const QString &text, double lowest, double highest)
{
    const double value = LeadingNumber(text);
    // Blank text is refused even though LeadingNumber would give 0; NaN fails both comparisons.
    // Trailing text is ignored, so "5 deg" reads as 5.
    if (TrimBlanks(text).isEmpty() || !(value >= lowest && value <= highest))
        return std::nullopt;
    return value;
}

QString OutOfRange(double lowest, double highest)
{
    return QStringLiteral("is not a number from %1 to %2").arg(PlainNumber(lowest), PlainNumber(highest));
}

std::optional<AzEl> ReadPark(const QString &text)
{
    // Exactly two blank-separated fields: an azimuth from -360 to 720 and an elevation from 0 to
    // 180.
    const QStringList parts = TrimBlanks(text).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> az = InRange(parts[0], -360, 720);
    const std::optional<double> el = InRange(parts[1], 0, 180);
    if (!az || !el)
        return std::nullopt;
    return AzEl{*az, *el};
}

} // namespace

std::optional<DaemonAddress> ReadDaemonAddress(const QString &text)
{
    const QString t = TrimBlanks(text);
    // The last colon separates the port, so "[::1]:4533" splits correctly. A colon at position 0
    // (no host) or no colon at all is refused.
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = t.mid(colon + 1).toUInt(&ok);
    // A host containing colons is accepted only when bracketed, so "::1:4533" is refused.
    if (!ok || port == 0 || port > 65535 || host.isEmpty() || host.contains(u' ')
        || (host.contains(u':') && !t.startsWith(u'[')))
        return std::nullopt;
    return DaemonAddress{host, static_cast<quint16>(port)};
}

QString ReadAddressValue(const QString &value, std::optional<DaemonAddress> &into)
{
    into = ReadDaemonAddress(value);
    return into ? Taken : QStringLiteral("is not host:port");
}

QString ReadNumberValue(const QString &value, double lowest, double highest, double &into)
{
    const std::optional<double> v = InRange(value, lowest, highest);
    if (v)
        into = *v;
    return v ? Taken : OutOfRange(lowest, highest);
}

QString ReadStepValue(const QString &value, qint64 &into)
{
    // Starting from the current step means a refused value leaves it unchanged; llround turns 12.5
    // into 13.
    double step = double(into);
    const QString problem = ReadNumberValue(value, 1, 1e6, step);
    into = std::llround(step);
    return problem;
}

QString ReadParkValue(const QString &value, std::optional<AzEl> &into)
{
    const std::optional<AzEl> park = ReadPark(value);
    if (park)
        into = park;
    return park ? Taken : QStringLiteral("is not an azimuth and an elevation");
}

QStringList SettleHamlibSettings(HamlibSettings &s)
{
    QStringList problems;
    RotatorLimits &limits = s.rotator.limits;
    // Example: min 0, max 900 spans more than 720 degrees, so 0 to 360 is taken.
    if (limits.azMax <= limits.azMin || limits.azMax - limits.azMin > 720) {
        problems << QStringLiteral("ROTATOR_AZ_MIN %1 and ROTATOR_AZ_MAX %2 make no range: 0 to 360 taken")
                        .arg(limits.azMin).arg(limits.azMax);
        limits.azMin = 0;
        limits.azMax = 360;
    }
    // The park position is clamped only after the range is settled, so it always lies within the
    // limits in use.
    if (s.rotator.park) {
        s.rotator.park->azimuth = std::clamp(s.rotator.park->azimuth, limits.azMin, limits.azMax);
        s.rotator.park->elevation = std::clamp(s.rotator.park->elevation, 0.0, limits.elMax);
    }
    return problems;
}
