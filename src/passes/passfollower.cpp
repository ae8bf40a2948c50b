/*
 * Decides on each tracking tick whether to keep the selected satellite or move to another. tick
 * finds the selected satellite's elevation, lets noticeHandChoice spot a selection the follower
 * did not make and start a hold, and asks holding whether that hold still stands. Otherwise it
 * follows the first candidate above the minimum elevation, or names the next pass once. expected_
 * links the follower's own choices to later ticks, and nextPassAnnounced_ keeps the "nothing up"
 * line from repeating. setEnabled clears both, together with any hold.
 */
#include "passes/passfollower.h"
#include "common/displaytext.h"
#include "common/text.h"

#include "track/trackingcycle.h"


#include <algorithm>

namespace {

// Searches for LOS times and for the next pass look one day ahead: 86400 seconds.
constexpr UtcSeconds LookAhead = 24 * 3600;

QString UtcText(UtcSeconds t)
{
    return UtcDateTimeText(t) + QStringLiteral(" UTC");
}

} // namespace

PassFollower::PassFollower(const StationSite &site, QObject *parent) : QObject(parent), site_(site) {}

void PassFollower::setEnabled(bool enabled)
{
    // Enabling or disabling starts afresh. With no hold and no known selection, the next selection
    // seen is not taken as a hand choice.
    enabled_ = enabled;
    nextPassAnnounced_ = false;
    expected_.clear();
    hold_.reset();
}

void PassFollower::setCandidates(const std::vector<NamedElements> &candidates)
{
    candidates_ = candidates;
    nextPassAnnounced_ = false;
}

double PassFollower::elevationAt(const OrbitalElements &elements, UtcSeconds t) const
{
    TrackState state;
    TrackingCycle(elements, site_, CycleTimeAt(t), state);
    // Elements with zero mean motion count as far below the horizon, whatever the cycle computed.
    return elements.MeanMotion == 0 ? -90 : state.SatElevation;
}

void PassFollower::tick(const QDateTime &nowUtc, const NamedElements &selected, bool selectionBusy)
{
    if (!enabled_ || selectionBusy)
        return;
    const UtcSeconds now = nowUtc.toSecsSinceEpoch();
    // The test is strictly above the minimum, so a satellite exactly at it counts as down.
    const bool up = elevationAt(selected.Elements, now) > minElevation_;
    noticeHandChoice(selected, up, now);
    const bool kept = holding(up, now);
    // While the selected satellite is up or held, the next-pass line is re-armed, so it is said
    // again once everything is down.
    if (up || kept) {
        nextPassAnnounced_ = false;
        return;
    }
    // Candidates are tried in their order, skipping the selected one. The first above the minimum
    // wins, even when a later one is higher.
    const auto rising = std::find_if(candidates_.begin(), candidates_.end(), [&](const NamedElements &c) {
        return c.Name != selected.Name && elevationAt(c.Elements, now) > minElevation_;
    });
    if (rising != candidates_.end())
        follow(*rising, now);
    else if (!nextPassAnnounced_)
        announceNextPass(now);
}

// A selected satellite other than the one the follower knew was chosen by the operator.
void PassFollower::noticeHandChoice(const NamedElements &selected, bool up, UtcSeconds now)
{
    // The first selection seen after enabling (expected_ empty) only sets expected_; a different
    // name later is a hand choice. follow() sets expected_ before it asks for its satellite, so
    // the follower's own choice does not count.
    const bool byHand = !expected_.empty() && selected.Name != expected_;
    expected_ = selected.Name;
    if (!byHand)
        return;
    // The deadline counts from now, so 15 minutes gives now + 900 s. seenUp starts true when the
    // satellite is already up.
    hold_ = Hold{selected.Name, now + holdMinutes_ * 60, up};
    const QString name = EightBitText(selected.Name);
    emit eventLine(up ? QStringLiteral("following passes: %1 chosen by hand, kept until its pass ends (LOS expected %2)")
                            .arg(name, losText(selected.Elements, now))
                      : QStringLiteral("following passes: %1 chosen by hand, kept for %2 minutes (until %3) or, "
                                       "should it rise, until its pass ends")
                            .arg(name).arg(holdMinutes_).arg(UtcText(hold_->until)));
}

bool PassFollower::holding(bool up, UtcSeconds now)
{
    if (!hold_)
        return false;
    hold_->seenUp = hold_->seenUp || up;
    // The hold stands while the satellite is up, or while it has never been up and the deadline
    // has not passed. Once it has been seen up, the hold ends at the first tick it is down,
    // whatever the deadline.
    if (up || (!hold_->seenUp && now < hold_->until))
        return true;
    emit eventLine(hold_->seenUp
                       ? QStringLiteral("following passes resumed: the pass of %1, chosen by hand, has ended").arg(EightBitText(hold_->name))
                       : QStringLiteral("following passes resumed: %1, chosen by hand, was kept for %2 minutes")
                             .arg(EightBitText(hold_->name)).arg(holdMinutes_));
    hold_.reset();
    return false;
}

QString PassFollower::losText(const OrbitalElements &elements, UtcSeconds now) const
{
    const std::vector<Pass> passes = FindPasses(elements, site_, now, now + LookAhead);
    // The first pass found in the day ahead is used. When the satellite is up, that pass is the
    // current one, cut at the range's start, so its LOS is the one expected.
    return passes.empty() ? QStringLiteral("not within 24 h") : UtcText(passes.front().Los);
}

void PassFollower::follow(const NamedElements &candidate, UtcSeconds now)
{
    nextPassAnnounced_ = false;
    // Set before choose() is sent, so that when the station reports this name as selected,
    // noticeHandChoice does not take it for a hand choice.
    expected_ = candidate.Name;
    emit eventLine(QStringLiteral("following passes: %1 chosen, elevation %2, LOS expected %3")
                       .arg(EightBitText(candidate.Name), DegreesText(elevationAt(candidate.Elements, now)),
                            losText(candidate.Elements, now)));
    emit choose(EightBitText(candidate.Name));
}

void PassFollower::announceNextPass(UtcSeconds now)
{
    // Set first, so this line or its "none" form is said only once, until something is up or the
    // candidates change.
    nextPassAnnounced_ = true;
    const std::vector<PassRow> rows = FindPassesOfAll(candidates_, site_, now, now + LookAhead);
    const auto next = std::find_if(rows.begin(), rows.end(), [&](const PassRow &row) {
        // Only passes still to rise that climb above the minimum count. The first such row is
        // named, so "next" follows the order in which FindPassesOfAll returns its rows.
        return row.Aos > now && row.MaxElevation > minElevation_;
    });
    if (next == rows.end()) {
        emit eventLine(QStringLiteral("following passes: no candidate rises above %1 within 24 h").arg(DegreesText(minElevation_)));
        return;
    }
    emit eventLine(QStringLiteral("following passes: nothing up; next pass %1 at %2, max elevation %3")
                       .arg(EightBitText(next->Satellite), UtcText(next->Aos), DegreesText(next->MaxElevation)));
}
