#pragma once

#include "equipment/hamlibsettings.h"
#include "equipment/pointing.h"
#include "track/elements.h"
#include "track/lookangles.h"
#include "track/passsearch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class Clock;
class RotatorLink;

// Points the antenna at the satellite the station tracks, through rotctld: before AOS to where
// the pass begins, during the pass ahead of the satellite by the threshold, after LOS to the park
// position (or it stays). Each pass is planned before it starts (which side, which part of the
// rotator's range), so that the rotator never turns a full circle in the middle of it.
class AntennaControl : public QObject {
    Q_OBJECT

public:
    enum class Phase { Idle, Waiting, PrePositioning, Tracking, Parked };

    AntennaControl(const Clock &clock, const RotatorSettings &settings, QObject *parent = nullptr);
    ~AntennaControl() override;

    void setSite(const StationSite &site);
    // The satellite to follow; a MeanMotion of 0 is none. New elements for the same satellite
    // plan its pass again.
    void follow(const QString &name, const OrbitalElements &elements);
    void start();
    // Closing: the park position (when set) and "q" go to the daemon; `closed` follows.
    void close();

    RotatorLink &link() { return *link_; }
    const RotatorSettings &settings() const { return settings_; }
    Phase phase() const { return phase_; }
    std::optional<Pass> pass() const { return pass_; }
    // Where the rotator reports it looks, as a direction on the sky (an elevation over 90 read
    // from the other side).
    std::optional<AzEl> lookingAt() const;
    QString statusLine() const;

signals:
    void notice(const QString &line);  // for the event log
    void changed();
    void closed();

private:
    void tick();
    void planPass(double now);
    void passEnded();
    void setPhase(Phase phase, const QString &why);
    void command(const AzEl &position);
    AzEl satelliteAt(double utcSeconds) const;
    double utcNow() const;
    QString planText(const PassPlan &plan) const;

    const Clock &clock_;
    RotatorSettings settings_;
    RotatorLink *link_;
    QTimer timer_;
    StationSite site_;
    QString name_;
    OrbitalElements elements_;
    std::optional<Pass> pass_;
    PassPlan plan_;
    double nextSearch_ = 0;   // no pass found: when to look again
    double lastTick_ = 0;
    std::optional<AzEl> commanded_;
    Phase phase_ = Phase::Idle;
};
