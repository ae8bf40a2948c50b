#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "equipment/equipmentfigures.h"
#include "station/backlogondisk.h"
#include "station/framesheld.h"
#include "station/health.h"

#include <optional>

// One frame of the page's frame list.
struct FrameSummary {
    QDateTime time;      // arrival, UTC
    qint64 length = 0;   // bytes of the frame inside the KISS framing
    QString source;      // AX.25 addresses; empty when the frame carried none
    QString destination;
    QString hexStart;    // the first bytes after the AX.25 header (of the whole frame without one) as hex
    QString textStart;   // the same bytes as text, "." for each that does not print
};

// One endpoint the uploads go to, with what it answered so far.
struct EndpointSummary {
    QString url;         // shown without user name, password or query
    qint64 accepted = 0;
    qint64 refused = 0;  // likewise
    qint64 retried = 0;
    qint64 queued = 0;
    QString lastStatus;  // "201", or the failure; empty before the first answer
    QDateTime lastWhen;
    double backoffSeconds = 0; // pause left before the next try
    QString held;              // why nothing goes out to it now; empty while it is not held
    bool failing = false;      // its posts failed since it last answered
};

// One row of the coming passes, as the passes window lists them.
struct PassSummary {
    QString satellite;
    QDateTime aos;
    QDateTime los;
    QDateTime maxElevationTime;
    double maxElevation = 0;
    double aosAzimuth = 0;
    double losAzimuth = 0;
    bool inProgress = false;
    bool upAtStart = false; // already up when the search began: the real AOS is earlier
    bool upAtEnd = false;   // still up when the search ended: the real LOS is later
};

struct SkyPoint {
    double azimuth = 0;   // degrees
    double elevation = 0; // degrees
};

// A line for a further piece of the station (an antenna rotator, a radio), shown only when it is
// configured: its name, whether it is working and what it says.
struct EquipmentLine {
    QString name;
    bool ok = false;
    QString text;
};

// The program's process as the usual process metrics give it; a figure the system does not
// offer is absent.
struct ProcessSummary {
    std::optional<double> cpuSeconds;
    std::optional<double> residentBytes;
    std::optional<double> openFiles;
    QDateTime started; // UTC
    QString qtVersion; // of the Qt libraries it runs with
};

// Everything the status page shows, taken from the station at one moment. Plain values only, so
// the renderers are pure functions and the page can never change the station.
struct StatusSnapshot {
    QDateTime generated; // UTC
    QString version;

    QString callSign;
    double latitude = 0;
    double longitude = 0;
    double heightMetres = 0;
    QString stationDir;
    QString orbitModel;     // "PLAN13" or "SGP4"

    QString kissRemote;     // "host:port"
    QString kissState;      // "Connected", "Connecting", ...
    bool kissConnected = false;
    QString connectionLine; // the window's connection line

    QString satellite;
    QString noradId;
    std::optional<double> azimuth;   // absent without elements
    std::optional<double> elevation;
    std::optional<double> elementAgeDays;

    bool holdBackBelowHorizon = false;
    bool startSoundmodem = false;
    bool suppressFrameDump = false;
    bool uploadAllowed = false;
    bool keepConnected = false;
    bool followPasses = false;

    // Since the program started (CLR resets none of them).
    qint64 received = 0;
    qint64 logged = 0;
    qint64 heldBack = 0;
    qint64 uploaded = 0; // accepted, all endpoints together (each endpoint's own in `endpoints`)
    qint64 refused = 0;
    qint64 queued = 0;
    qint64 refusedKept = 0; // refused requests kept in upload-refused/ for sending again
    FramesHeld held;        // frames held back or not forwarded, by cause
    std::optional<QDateTime> lastFrame;

    QList<EndpointSummary> endpoints; // the telemetry server first
    QList<FrameSummary> frames;       // newest first, at most FrameListLength
    QList<PassSummary> passes;

    QList<SkyPoint> skyTrack;              // the selected satellite's pass in progress or next one
    std::optional<SkyPoint> skyPosition;   // where it is, while it is up
    QString skyCaption;

    QList<EquipmentLine> equipment;

    ProcessSummary process;

    qint64 dropped = 0;                   // requests dropped for want of room, since the last CLR or selection
    std::optional<BacklogOnDisk> backlog; // absent while the queue is kept in memory only
    std::optional<RotatorFigures> rotator;
    QList<RadioFigures> radios;           // the radio, then the uplink radio

    StationHealth health; // OK, or what is wrong, heaviest first

    static constexpr int FrameListLength = 50;
};
