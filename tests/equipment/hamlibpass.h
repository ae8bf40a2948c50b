/*
 * Builds a RunningClock from a start moment and an AntennaControl and RadioControl that share it,
 * both placed at Munich. The constructor hooks every sent command and each rotator read-back into
 * vectors stamped with that clock's time, so tests only call start() and then inspect them.
 * Helpers pick a sample pass, give the ISS direction at a moment and parse a logged position.
 */
#pragma once

// A station's antenna and radio controls on a real pass of the sample ISS elements, driven by a
// clock that runs from a chosen moment, with every command and read-back logged with its time.
#include "equipment/antennacontrol.h"
#include "equipment/radiocontrol.h"
#include "hamlib/riglink.h"
#include "hamlib/rotatorlink.h"
#include "timeutil/runningclock.h"
#include "track/passsearch.h"
#include "track/satview.h"

#include "hamlibdaemon.h"
#include "samplesets.h"

#include <QTimeZone>

#include <algorithm>
#include <memory>

inline constexpr UtcSeconds SampleDay = 1663545600;  // 2022-09-19 00:00:00 UTC

// The first pass of the sample day whose highest elevation lies in the range.
inline Pass SamplePass(double lowest, double highest)
{
    // Searches two days from SampleDay; the first pass FindPasses returns with its peak inside the
    // range wins.
    for (const Pass &p : FindPasses(IssElements(), Munich, SampleDay, SampleDay + 2 * 86400)) {
        if (p.MaxElevation >= lowest && p.MaxElevation <= highest)
            return p;
    }
    // With no match, a default-constructed Pass comes back.
    return {};
}

inline AzEl IssAt(double t)
{
    const SatView v = SatViewAt(IssElements(), Munich, t);
    return {v.Azimuth, v.Elevation};
}

inline double Percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index truncates, so 20 values give index 19, the largest. The sort works on the by-value
    // copy, not on the caller's vector.
    return values[values.size() * 95 / 100];
}

struct Logged {
    double time;  // UTC seconds by the station's clock
    QByteArray name;
    QByteArray arguments;
};

class HamlibPass {
public:
    HamlibPass(double startUtc, double rate, const RotatorSettings &rotator, const RigSettings &rig)
        : clock(QDateTime::fromMSecsSinceEpoch(qint64(startUtc * 1000), QTimeZone::utc()), rate),
          antenna(clock, rotator), radio(clock, rig)
    {
        antenna.setSite(Munich);
        radio.setSite(Munich);
        log(antenna.link(), rotatorCommands);
        log(radio.receiver(), downlink);
        // Only a radio with a transmitter has an uplink to log.
        if (radio.transmitter())
            log(*radio.transmitter(), uplink);
        QObject::connect(&antenna.link(), &RotatorLink::positionRead, [this](const AzEl &p) {
            readBacks.push_back({now(), p});
        });
        QObject::connect(&antenna, &AntennaControl::notice, [this](const QString &l) { notices << l; });
        QObject::connect(&radio, &RadioControl::notice, [this](const QString &l) { notices << l; });
    }

    void start(const std::optional<RadioPlan> &plan)
    {
        antenna.follow(QStringLiteral("ISS (ZARYA)"), IssElements());
        radio.follow(QStringLiteral("ISS (ZARYA)"), IssElements(), plan);
        antenna.start();
        radio.start();
    }

    double now() const { return clock.now().toMSecsSinceEpoch() / 1000.0; }

    // Declared before antenna and radio, so it is constructed first and both controls receive a
    // built clock.
    RunningClock clock;
    AntennaControl antenna;
    RadioControl radio;
    std::vector<Logged> rotatorCommands, downlink, uplink;
    std::vector<std::pair<double, AzEl>> readBacks;
    QStringList notices;

private:
    void log(DaemonLink &link, std::vector<Logged> &into)
    {
        QObject::connect(&link, &DaemonLink::sent, [this, &into](const DaemonCommand &c) {
            into.push_back({now(), c.name, c.arguments});
        });
    }
};

inline DaemonAddress Loopback(const HamlibDaemon &daemon)
{
    return {QStringLiteral("127.0.0.1"), daemon.port()};
}

inline AzEl PositionOf(const Logged &command)
{
    // "123.00 45.00" gives {123, 45}; a missing part reads as 0.
    const QList<QByteArray> parts = command.arguments.split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toDouble()};
}
