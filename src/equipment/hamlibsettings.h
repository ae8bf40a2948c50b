#pragma once

#include "equipment/pointing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Where a Hamlib daemon listens: conf.ini's "host:port" ("[::1]:4533" for an IPv6 address).
struct DaemonAddress {
    QString host;
    quint16 port = 0;
    bool operator==(const DaemonAddress &) const = default;
};

std::optional<DaemonAddress> ReadDaemonAddress(const QString &text);

// The antenna rotator through rotctld; off without ROTATOR.
struct RotatorSettings {
    std::optional<DaemonAddress> address;  // ROTATOR
    double threshold = 5;                  // ROTATOR_THRESHOLD, degrees
    double period = 1;                     // ROTATOR_PERIOD, seconds
    RotatorLimits limits;                  // ROTATOR_AZ_MIN, ROTATOR_AZ_MAX, ROTATOR_EL_MAX
    std::optional<AzEl> park;              // ROTATOR_PARK = az el; absent: it stays
    double lead = 120;                     // ROTATOR_LEAD, seconds before AOS
};

// The radio through rigctld, a second one for the uplink; off without RIG.
struct RigSettings {
    std::optional<DaemonAddress> receiver;     // RIG
    std::optional<DaemonAddress> transmitter;  // RIG_TX
    double period = 1;                         // RIG_PERIOD, seconds
    qint64 step = 10;                          // RIG_STEP, Hz
    bool keepDialOffset = true;                // RIG_DIAL_OFFSET = OFF: the operator's turn is undone
};

struct HamlibSettings {
    RotatorSettings rotator;
    RigSettings rig;
};

// The readers of these settings' values, for conf.ini's key table: each says what is wrong with
// the value (which then leaves the setting as it was), or nothing.
constexpr double ShortestPeriod = 0.1;  // seconds
constexpr double LongestPeriod = 3600;
QString ReadAddressValue(const QString &value, std::optional<DaemonAddress> &into);
QString ReadNumberValue(const QString &value, double lowest, double highest, double &into);
QString ReadStepValue(const QString &value, qint64 &into);  // whole Hz from 1 to 1 MHz
QString ReadParkValue(const QString &value, std::optional<AzEl> &into);
// Once every line is read: what does not fit together is set right and named.
QStringList SettleHamlibSettings(HamlibSettings &settings);
