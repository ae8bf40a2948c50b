#pragma once

#include "statuspage/statusserver.h"
#include "passes/passforecast.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <memory>

class Clock;
class StationView;
class Unattended;
struct TakenFrame;

// What the status page shows of the station: it keeps the last frames as the station takes them
// and builds a snapshot of everything else from the station's read-only view when asked, at most
// every 250 ms however many clients ask, so a crowd of clients costs the station nearly nothing.
class StationStatus : public QObject, public StatusSource {
    Q_OBJECT

public:
    // `started`: when the program started, for the process metrics.
    StationStatus(const StationView &view, const Unattended &unattended, const Clock &clock, const QDateTime &started,
                  QObject *parent = nullptr);

    std::shared_ptr<const StatusSnapshot> snapshot() override;

    static constexpr int MinSnapshotAgeMs = 250;
    static constexpr int HexStartBytes = 16;

private:
    void takeFrame(const TakenFrame &frame);
    StatusSnapshot build() const;
    void addSatellite(StatusSnapshot &s) const;
    void addUploads(StatusSnapshot &s) const;
    void addPasses(StatusSnapshot &s, const QDateTime &now) const;

    const StationView &view_;
    const Unattended &unattended_;
    const Clock &clock_;
    PassForecast forecast_;
    QList<FrameSummary> frames_; // newest first
    std::shared_ptr<const StatusSnapshot> snapshot_;
    QElapsedTimer built_;
    QDateTime started_;
};
