#pragma once

#include "track/lookangles.h"
#include "track/passtable.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// Chooses the satellite to listen to from the passes, when the operator has asked for it: once the
// selected satellite is below the minimum elevation, the first candidate (in catalogue order) above
// it is chosen. A satellite still above the minimum is never left, so two overlapping passes do not
// make the choice flap. When nothing is up, the next pass is named once.
//
// A satellite the operator chose by hand (any selection the follower did not make) is kept until
// its own pass ends, or, while it is not up, for the hold time; then following resumes. The event
// log says both.
class PassFollower : public QObject {
    Q_OBJECT
public:
    explicit PassFollower(const StationSite &site, QObject *parent = nullptr);

    void setSite(const StationSite &site) { site_ = site; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setMinElevation(double degrees) { minElevation_ = degrees; }
    void setHoldMinutes(int minutes) { holdMinutes_ = minutes; }
    // The satellites that may be chosen, in order of priority.
    void setCandidates(const std::vector<NamedElements> &candidates);
    const std::vector<NamedElements> &candidates() const { return candidates_; }

    // Once a tracking tick. `selectionBusy`: a selection is still under way and is left to finish.
    void tick(const QDateTime &nowUtc, const NamedElements &selected, bool selectionBusy);

signals:
    void choose(const QString &name);
    void eventLine(const QString &text);

private:
    // A satellite chosen by hand, kept for a while.
    struct Hold {
        std::string name;
        UtcSeconds until = 0; // while it is not up
        bool seenUp = false;  // once up, it is kept until its pass ends
    };

    void noticeHandChoice(const NamedElements &selected, bool up, UtcSeconds now);
    // Whether the hand choice still stands; says so in the event log when it ends.
    bool holding(bool up, UtcSeconds now);
    QString losText(const OrbitalElements &elements, UtcSeconds now) const;
    double elevationAt(const OrbitalElements &elements, UtcSeconds t) const;
    void follow(const NamedElements &candidate, UtcSeconds now);
    void announceNextPass(UtcSeconds now);

    StationSite site_;
    bool enabled_ = false;
    double minElevation_ = 0;
    std::vector<NamedElements> candidates_;
    bool nextPassAnnounced_ = false;
    int holdMinutes_ = 15;
    std::string expected_; // the selected satellite as the follower last knew it; empty: not yet
    std::optional<Hold> hold_;
};
