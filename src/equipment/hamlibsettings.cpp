#include "equipment/hamlibsettings.h"

#include "common/text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ShortestPeriod = 0.1;  // seconds
constexpr double LongestPeriod = 3600;
constexpr qint64 LargestLoHz = 300'000'000'000;

const QString Taken;  // no problem: the value was taken

std::optional<double> InRange(const QString &text, double lowest, double highest)
{
    const double value = LeadingNumber(text);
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
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = t.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || host.isEmpty() || host.contains(u' ')
        || (host.contains(u':') && !t.startsWith(u'[')))
        return std::nullopt;
    return DaemonAddress{host, static_cast<quint16>(port)};
}

QString ReadHamlibSetting(HamlibSettings &s, const QString &key, const QString &value)
{
    const auto number = [&value](double lowest, double highest, double &into) {
        const std::optional<double> v = InRange(value, lowest, highest);
        if (v)
            into = *v;
        return v ? Taken : OutOfRange(lowest, highest);
    };
    const auto address = [&value](std::optional<DaemonAddress> &into) {
        into = ReadDaemonAddress(value);
        return into ? Taken : QStringLiteral("is not host:port");
    };
    RotatorSettings &r = s.rotator;
    if (key == QLatin1String("ROTATOR"))
        return address(r.address);
    if (key == QLatin1String("ROTATOR_THRESHOLD"))
        return number(0.1, 90, r.threshold);
    if (key == QLatin1String("ROTATOR_PERIOD"))
        return number(ShortestPeriod, LongestPeriod, r.period);
    if (key == QLatin1String("ROTATOR_AZ_MIN"))
        return number(-360, 360, r.limits.azMin);
    if (key == QLatin1String("ROTATOR_AZ_MAX"))
        return number(0, 720, r.limits.azMax);
    if (key == QLatin1String("ROTATOR_EL_MAX"))
        return number(1, 180, r.limits.elMax);
    if (key == QLatin1String("ROTATOR_LEAD"))
        return number(0, 3600, r.lead);
    if (key == QLatin1String("ROTATOR_MIN_EL"))
        return number(0, 89, r.minElevation);
    if (key == QLatin1String("ROTATOR_AZ_OFFSET"))
        return number(-180, 180, r.azimuthOffset);
    if (key == QLatin1String("ROTATOR_PARK")) {
        const std::optional<AzEl> park = ReadPark(value);
        if (park)
            r.park = park;
        return park ? Taken : QStringLiteral("is not an azimuth and an elevation");
    }
    if (key == QLatin1String("RIG"))
        return address(s.rig.receiver);
    if (key == QLatin1String("RIG_TX"))
        return address(s.rig.transmitter);
    if (key == QLatin1String("RIG_PERIOD"))
        return number(ShortestPeriod, LongestPeriod, s.rig.period);
    if (key == QLatin1String("RIG_STEP")) {
        double step = double(s.rig.step);
        const QString problem = number(1, 1e6, step);
        s.rig.step = std::llround(step);
        return problem;
    }
    if (key == QLatin1String("RIG_LO_DOWN") || key == QLatin1String("RIG_LO_UP")) {
        qint64 &into = key == QLatin1String("RIG_LO_DOWN") ? s.rig.downlinkLoHz : s.rig.uplinkLoHz;
        double lo = double(into);
        const QString problem = number(-double(LargestLoHz), double(LargestLoHz), lo);
        into = std::llround(lo);
        return problem;
    }
    if (key == QLatin1String("RIG_DIAL_OFFSET"))
        s.rig.keepDialOffset = value.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
    return Taken;
}

QStringList SettleHamlibSettings(HamlibSettings &s)
{
    QStringList problems;
    RotatorLimits &limits = s.rotator.limits;
    if (limits.azMax <= limits.azMin || limits.azMax - limits.azMin > 720) {
        problems << QStringLiteral("ROTATOR_AZ_MIN %1 and ROTATOR_AZ_MAX %2 make no range: 0 to 360 taken")
                        .arg(limits.azMin).arg(limits.azMax);
        limits.azMin = 0;
        limits.azMax = 360;
    }
    if (s.rotator.park) {
        s.rotator.park->azimuth = std::clamp(s.rotator.park->azimuth, limits.azMin, limits.azMax);
        s.rotator.park->elevation = std::clamp(s.rotator.park->elevation, 0.0, limits.elMax);
    }
    return problems;
}
