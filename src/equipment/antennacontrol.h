#pragma once

#include "equipment/equipmentfigures.h"
#include "equipment/hamlibsettings.h"
#include "equipment/pointing.h"
#include "track/elements.h"
#include "track/lookangles.h"
#include "track/passsearch.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class Clock;
class RotatorLink;
struct DaemonCommand;
struct DaemonReply;

// Points the antenna at the satellite the station tracks, through rotctld: before AOS to where
// the pass begins, during the pass ahead of the satellite by the threshold, after LOS to the park
// position (or it stays). Each pass is planned before it starts (which side, which part of the
// rotator's range), so that the rotator never turns a full circle in the middle of it, within
// what both conf.ini and the daemon say it can reach. Azimuths here are the antenna's true ones;
// the rotator's own differ by ROTATOR_AZ_OFFSET. The operator may stop or park it by hand, and
// give it back.
class AntennaControl : public QObject {
    Q_OBJECT

public:
    enum class Phase { Idle, Waiting, PrePositioning, Tracking, Parked };
    enum class Hand { Following, Stopped, Parked };

    AntennaControl(const Clock &clock, const RotatorSettings &settings, QObject *parent = nullptr);
    ~AntennaControl() override;

    void setSite(const StationSite &site);
    // The satellite to follow; a MeanMotion of 0 is none. New elements for the same satellite
    // plan its pass again.
    void follow(const QString &name, const OrbitalElements &elements);
    void start();
    // Closing: the park position (when set) and "q" go to the daemon; `closed` follows.
    void close();

    // By hand: stop where it is, go to the park position (ROTATOR_PARK, otherwise azimuth 0 on the
    // horizon), or follow the satellite again.
    void halt();
    void park();
    void followAgain();
    Hand hand() const { return hand_; }

    RotatorLink &link() { return *link_; }
    const RotatorSettings &settings() const { return settings_; }
    // What the plans keep to: conf.ini's limits within the daemon's, in true azimuths.
    const RotatorLimits &limits() const { return limits_; }
    Phase phase() const { return phase_; }
    std::optional<Pass> pass() const { return pass_; }
    // Where the rotator reports it looks, as a direction on the sky (an elevation over 90 read
    // from the other side).
    std::optional<AzEl> lookingAt() const;
    QString statusLine() const;
    RotatorFigures figures() const;

signals:
    void notice(const QString &line);  // for the event log
    void changed();
    void closed();

private:
    void tick();
    void planPass(double now);
    void makePlan();
    void passEnded();
    void setPhase(Phase phase, const QString &why);
    void command(const AzEl &position);
    void commandAgain();
    void takeReach();
    void takeRefusal(const DaemonCommand &command, const DaemonReply &reply);
    RotatorLimits reachableLimits();
    AzEl parkDirection() const;
    AzEl satelliteAt(double utcSeconds) const;
    AzEl antennaAt(double utcSeconds) const;
    std::optional<AzEl> readPosition() const;
    double utcNow() const;
    QString planText(const PassPlan &plan) const;
    void setHand(Hand hand, const QString &why);

    const Clock &clock_;
    RotatorSettings settings_;
    RotatorLink *link_;
    QTimer timer_;
    StationSite site_;
    QString name_;
    OrbitalElements elements_;
    std::optional<Pass> pass_;
    PassPlan plan_;
    LowSky low_;
    RotatorLimits limits_;
    QStringList named_;          // settings the daemon cannot do, named in the log already
    bool flipRefused_ = false;   // the daemon refused an elevation over 90
    Hand hand_ = Hand::Following;
    double nextSearch_ = 0;   // no pass found: when to look again
    double lastTick_ = 0;
    std::optional<AzEl> commanded_;
    Phase phase_ = Phase::Idle;
};
