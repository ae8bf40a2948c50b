#pragma once

#include "equipment/stationequipment.h"
#include "kiss/kissclient.h"
#include "upload/endpointlane.h"

#include <QList>
#include <QString>

#include <optional>

class StationView;

enum class HealthLevel { Ok, Warning, Problem };

// One thing the operator should look at, in a few words that say what to do about it.
struct HealthProblem {
    HealthLevel level = HealthLevel::Problem;
    QString text;
    bool operator==(const HealthProblem &) const = default;
};

// The station's health at a glance: nothing to look at, or what is wrong, heaviest first.
struct StationHealth {
    QList<HealthProblem> problems;

    HealthLevel level() const { return problems.isEmpty() ? HealthLevel::Ok : problems.first().level; }
    // "OK", or the problems' texts one after the other.
    QString text() const;
};

// "ok", "warning", "problem": for machines and style sheets.
QString HealthLevelName(HealthLevel level);
// Green, amber or red (0xRRGGBB), the same wherever the health is shown.
quint32 HealthColour(HealthLevel level);

// What the health is judged from, as the station has it at one moment.
struct HealthFacts {
    QString kissRemote;                   // "host:port"
    KissState kissState = KissState::Closed;
    QString kissError;                    // why it failed, in "Error"
    std::optional<int> kissNextTrySeconds;
    bool keepConnected = true;            // "TCP client": the link is meant to be up

    QList<EndpointStatus> endpoints;      // the telemetry server first
    qint64 dropped = 0;                   // requests dropped for want of room since the last CLR
    qint64 backlogBytes = 0;              // the upload queue on disk
    qint64 backlogCapBytes = 0;           // the room it may take there

    std::optional<double> elementAgeDays; // the selected satellite's element set
    QList<StationEquipment::Device> devices; // rotator and radios, when switched on
};

// A backlog this full on disk is a warning, and this full a problem: its oldest requests go next.
constexpr double BacklogWarnShare = 0.5;
constexpr double BacklogFullShare = 0.9;

StationHealth HealthOf(const HealthFacts &facts);
// An endpoint as the health and the status line name it: its host, enough to tell the endpoints
// apart and never a password or a key.
QString EndpointHostName(const QString &url);
HealthFacts HealthFactsOf(const StationView &view);
inline StationHealth HealthOf(const StationView &view)
{
    return HealthOf(HealthFactsOf(view));
}
