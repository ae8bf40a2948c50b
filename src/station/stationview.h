#pragma once

#include "kiss/kissclient.h"
#include "equipment/equipmentfigures.h"
#include "equipment/equipmentview.h"
#include "equipment/stationequipment.h"
#include "station/backlogondisk.h"
#include "station/framesheld.h"
#include "station/operatorswitches.h"
#include "station/stationconfig.h"
#include "track/elements.h"
#include "track/lookangles.h"
#include "track/skydirection.h"
#include "track/trackingcycle.h"
#include "upload/uploadpipeline.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

class KissLink;
class Selection;
class StationEquipment;
struct ProgramState;

// The station's figures as they stand.
struct StationCounters {
    qint64 received = 0;      // frames since start-up, never reset
    qint64 receivedBytes = 0; // their bytes
    qint64 logged = 0;        // records written to the KISS logs since start-up
    qint64 heldBack = 0;      // frames held back since start-up: shown, not logged (satellite down)
    qint64 runReceived = 0;   // frames since the last CLR or selection (the status line's "RX packets")
    UploadCounters uploads;   // since the last CLR or selection: queued, accepted, refused, retried
    int queued = 0;           // requests waiting to be sent
    FramesHeld held;          // frames held back or not forwarded since start-up, by cause
    qint64 refusedKept = 0;   // requests the server refused for good, kept in upload-refused/
};

// One frame as the station took it, for those that list the latest frames.
struct TakenFrame {
    QDateTime arrivalUtc;   // the frame's one arrival time
    qsizetype bytes = 0;    // its size as received
    QString source;         // AX.25 addresses when its header was decoded, else empty
    QString dest;
    QString frameHex;       // the AX.25 frame as hex, as an upload carries it
    bool logged = false;    // a record went into the KISS log
    bool heldBack = false;  // shown held back: the satellite was not above the horizon
    bool queued = false;    // a request was queued for the telemetry server
};

// A read-only view of the running station for those beside it that must follow it without
// changing it: the unattended station, the antenna and radio control, the status page. It gives
// the site, the satellites and the selected one with its elements and look angles, the element-set
// age, the counters, the operator's switches and the KISS link's state, and tells when a selection
// has finished, a tracking second has run and a frame was taken. Anything that changes the station
// goes through Station's public slots, like an operator's click.
//
// The view lives as long as its Station; every accessor returns the value as it is now.
class StationView : public QObject, public EquipmentView {
    Q_OBJECT

public:
    StationView(const ProgramState &state, const KissLink &link, const UploadPipeline &uploads,
                const Selection &selection, QObject *parent = nullptr);

    // The station: call sign, position (height in km), directory and conf.ini as read at start.
    QString callSign() const;
    StationSite site() const override;
    QString stationDir() const override;
    const SettingsFromFile &confSettings() const;
    QString elementSetFile() const; // TLEFILE, resolved; empty when none is set

    // The satellites of the element-set file in its order, and the one selected (or asked for).
    QStringList satellites() const;
    QString selectedName() const override;
    QString selectedNorad() const;
    const OrbitalElements &selectedElements() const override;
    // The elements of a listed satellite; nothing for a name that is not listed.
    std::optional<OrbitalElements> elementsOf(const QString &name) const;
    // The listed satellites that sat_app.ini names, in the catalogue's order (read when asked).
    QStringList catalogueSatellites() const;
    bool isSelecting() const override;

    // Where the selected satellite stood at the last tracking second; `trackComputed` is false while
    // there was nothing to compute from (no elements), the values then being those of before.
    const TrackState &track() const;
    bool trackComputed() const;
    // Days since the selected satellite's element-set epoch, as of the last tracking second.
    std::optional<double> elementSetAgeDays() const;

    StationCounters counters() const;
    // Every upload endpoint used so far, the telemetry server first.
    QList<EndpointStatus> uploadEndpoints() const;
    // Nothing while the queue is kept in memory only.
    std::optional<BacklogOnDisk> backlogOnDisk() const;
    const OperatorSwitches &switches() const;
    // The antenna rotator and the radio, when switched on: their lines with whether each answers,
    // and where the antenna looks.
    QList<std::tuple<QString, bool, QString>> equipment() const;
    QList<StationEquipment::Device> devices() const;
    std::optional<AzEl> antennaDirection() const;
    // Their figures: the rotator when switched on; the radio, then the uplink radio.
    std::optional<RotatorFigures> rotatorFigures() const;
    QList<RadioFigures> radioFigures() const;
    void setEquipment(const StationEquipment &equipment) { equipment_ = &equipment; } // once, by the station

    KissState linkState() const;
    QString kissRemote() const;     // "host:port" as configured
    QString connectionLine() const; // "host:port -> state", as the window shows it
    QString kissError() const;      // why the link failed, while it is in "Error"
    std::optional<int> kissNextTrySeconds() const; // while a failed link waits to be tried again

signals:
    void selectionFinished(); // no selection runs or waits any more
    void secondTick();        // the tracking second has run: track and age are new
    void frameTaken(const TakenFrame &frame);

private:
    const ProgramState &state_;
    const KissLink &link_;
    const UploadPipeline &uploads_;
    const Selection &selection_;
    const StationEquipment *equipment_ = nullptr;
};
