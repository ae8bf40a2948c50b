#pragma once

#include "passes/passesinput.h"
#include "passes/passfollower.h"
#include "passes/unattendedsettings.h"
#include "tle/refreshschedule.h"

#include <QObject>

#include <memory>

class Clock;
class ElementSetRefresh;
class PassesStation;

// What a station needs to run for days without an operator, beside the station core: element sets
// fetched again on schedule and read without a restart, the satellite chosen from the passes, and
// the next pass for the headless status line. It follows the station through the narrow look it is
// handed and changes it only as an operator would. Everything stays off unless conf.ini, the command line or the menu
// switches it on.
class Unattended : public QObject, public PassesInput {
    Q_OBJECT
public:
    Unattended(PassesStation &station, const Clock &clock, QObject *parent = nullptr);
    ~Unattended() override;

    // Takes the settings conf.ini gave; call once the station has started up.
    // `followPasses`: the command line asked for it, whatever conf.ini says.
    void start(bool followPasses);
    const UnattendedSettings &settings() const { return settings_; }

    bool isStarted() const { return started_; }
    bool followsPasses() const { return follower_.isEnabled(); }
    // "NAME at TIME UTC": the next pass of the satellites followed (or the selected one) within a
    // day after `now`; empty when none is known.
    QString nextPassText(const QDateTime &now) const;

    // PassesInput: the catalogue's satellites (all listed ones, up to 200, when it names none).
    std::vector<NamedElements> passSatellites() const override;
    StationSite site() const override;
    QDateTime nowUtc() const override;
    QString selectedName() const override;
    std::optional<AzEl> antennaDirection() const override;
    double minElevation() const override { return settings_.FollowMinElevation; }

public slots:
    void setFollowPasses(bool on);
    void refreshNow();

signals:
    void elementSetsChanged();

private:
    void tick();
    void takeNewElementSets(bool replaced);
    void follow(const QString &name);
    void warnAboutAge(const QDateTime &now);
    // The named satellites that have element sets, at most `limit`.
    std::vector<NamedElements> withElements(const QStringList &names, int limit) const;
    std::vector<NamedElements> catalogueCandidates() const;
    NamedElements selected() const;

    PassesStation &station_;
    const Clock &clock_;
    UnattendedSettings settings_;
    std::unique_ptr<ElementSetRefresh> refresh_;
    RefreshSchedule schedule_;
    ElementAgeWatch ageWatch_;
    PassFollower follower_;
    bool started_ = false;
};
