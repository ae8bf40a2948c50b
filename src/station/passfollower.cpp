/*
 * Follows passes: on each tick, when enabled and the selected satellite is not above
 * minElevation_, it picks the first other candidate that is, reports it and emits choose. When no
 * candidate is up, it announces the next pass once. nextPassAnnounced_ is cleared by setEnabled,
 * setCandidates, a tick that finds the selected satellite up, and follow, so the announcement
 * comes again only after one of these.
 */
#include "station/passfollower.h"
#include "common/text.h"

#include "track/trackingcycle.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// The search window for both the LOS and the next-pass lookups, matching the "within 24 h" texts.
constexpr UtcSeconds LookAhead = 24 * 3600;

QString UtcText(UtcSeconds t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC");
}

QString Degrees(double value)
{
    return QString::number(value, 'f', 1) + QChar(0x00B0);
}

} // namespace

PassFollower::PassFollower(const StationSite &site, QObject *parent) : QObject(parent), site_(site) {}

void PassFollower::setEnabled(bool enabled)
{
    enabled_ = enabled;
    nextPassAnnounced_ = false;
}

void PassFollower::setCandidates(const std::vector<NamedElements> &candidates)
{
    candidates_ = candidates;
    nextPassAnnounced_ = false;
}

double PassFollower::elevationAt(const OrbitalElements &elements, UtcSeconds t) const
{
    TrackState state;
    TrackingCycle(elements, site_, 0, 0, CycleTimeAt(t), state);
    // Elements with zero mean motion are reported at -90° whatever the cycle computed.
    return elements.MeanMotion == 0 ? -90 : state.SatElevation;
}

void PassFollower::tick(const QDateTime &nowUtc, const NamedElements &selected, bool selectionBusy)
{
    // A disabled follower or a busy selection changes nothing, not even the announcement flag.
    if (!enabled_ || selectionBusy)
        return;
    const UtcSeconds now = nowUtc.toSecsSinceEpoch();
    if (elevationAt(selected.Elements, now) > minElevation_) {
        nextPassAnnounced_ = false;
        return;
    }
    // The first candidate in list order that is up, with the selected satellite skipped by name.
    const auto up = std::find_if(candidates_.begin(), candidates_.end(), [&](const NamedElements &c) {
        return c.Name != selected.Name && elevationAt(c.Elements, now) > minElevation_;
    });
    if (up != candidates_.end())
        follow(*up, now);
    else if (!nextPassAnnounced_)
        announceNextPass(now);
}

void PassFollower::follow(const NamedElements &candidate, UtcSeconds now)
{
    nextPassAnnounced_ = false;
    const std::vector<Pass> passes = FindPasses(candidate.Elements, site_, 0, 0, now, now + LookAhead);
    // LOS of the first pass found in the window; none found reads "not within 24 h".
    const QString los = passes.empty() ? QStringLiteral("not within 24 h") : UtcText(passes.front().Los);
    emit eventLine(QStringLiteral("following passes: %1 chosen, elevation %2, LOS expected %3")
                       .arg(EightBitText(candidate.Name), Degrees(elevationAt(candidate.Elements, now)), los));
    emit choose(EightBitText(candidate.Name));
}

void PassFollower::announceNextPass(UtcSeconds now)
{
    // Set before searching, so the "no candidate" line is also told only once.
    nextPassAnnounced_ = true;
    const std::vector<PassRow> rows = FindPassesOfAll(candidates_, site_, now, now + LookAhead);
    const auto next = std::find_if(rows.begin(), rows.end(), [&](const PassRow &row) {
        // The first row, in the order FindPassesOfAll returns, whose AOS is strictly after now and
        // whose peak is above the minimum.
        return row.Aos > now && row.MaxElevation > minElevation_;
    });
    if (next == rows.end()) {
        emit eventLine(QStringLiteral("following passes: no candidate rises above %1 within 24 h").arg(Degrees(minElevation_)));
        return;
    }
    emit eventLine(QStringLiteral("following passes: nothing up; next pass %1 at %2, max elevation %3")
                       .arg(EightBitText(next->Satellite), UtcText(next->Aos), Degrees(next->MaxElevation)));
}
