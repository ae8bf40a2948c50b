/*
 * Runs the headless station's periodic work on the station view's second tick. It refreshes the
 * element-set file on a schedule, logs element-set age warnings, and drives a pass follower that
 * may switch the followed satellite. It also emits a status line every STATUS_MINUTES. tick() does
 * nothing until start() has run. start() reads the settings and creates the refresh object only
 * when both TLE_URL addresses and an element-set file exist. The follower's candidates come from
 * the catalogue and are rebuilt whenever new element sets are taken.
 */
#include "station/unattended.h"

#include "station/station.h"
#include "station/stationview.h"
#include "station/statusline.h"
#include "common/text.h"
#include "timeutil/timestamps.h"
#include "tle/elementsetrefresh.h"

#include <QFileInfo>
#include <QTimeZone>

namespace {

constexpr int MaxPassSatellites = 200;
constexpr UtcSeconds StatusLookAhead = 24 * 3600;

} // namespace

Unattended::Unattended(Station &station, const Clock &clock, QObject *parent)
    : QObject(parent), station_(station), view_(station.view()), clock_(clock), follower_(StationSite{})
{
    connect(&follower_, &PassFollower::eventLine, &station_, &Station::logEvent);
    connect(&follower_, &PassFollower::choose, this, &Unattended::follow);
    // All timed work hangs on the station's tick; nothing here runs its own timer.
    connect(&view_, &StationView::secondTick, this, &Unattended::tick);
}

Unattended::~Unattended() = default;

void Unattended::start(bool followPasses)
{
    settings_ = view_.confSettings().unattended;
    const QString tleFile = view_.elementSetFile();
    if (!settings_.TleUrls.isEmpty() && !tleFile.isEmpty()) {
        refresh_ = std::make_unique<ElementSetRefresh>(settings_.TleUrls, tleFile);
        connect(refresh_.get(), &ElementSetRefresh::eventLine, &station_, &Station::logEvent);
        connect(refresh_.get(), &ElementSetRefresh::finished, this, &Unattended::takeNewElementSets);
        schedule_ = RefreshSchedule(settings_.TleRefreshHours);
        const QFileInfo file(tleFile);
        // The schedule starts from the file's modification time in UTC, or from a null time when
        // the file does not exist.
        schedule_.begin(nowUtc(), file.exists() ? file.lastModified().toUTC() : QDateTime());
    }
    follower_.setSite(site());
    follower_.setMinElevation(settings_.FollowMinElevation);
    follower_.setHoldMinutes(settings_.FollowHoldMinutes);
    follower_.setCandidates(catalogueCandidates());
    // Following is on when either the caller asks for it or FOLLOW_PASSES is ON.
    follower_.setEnabled(followPasses || settings_.FollowPasses);
    started_ = true;
}

void Unattended::setFollowPasses(bool on)
{
    follower_.setEnabled(on);
    station_.logEvent(on ? QStringLiteral("following passes switched on") : QStringLiteral("following passes switched off"));
}

void Unattended::refreshNow()
{
    if (!refresh_) {
        station_.logEvent(QStringLiteral("element sets not updated: no address in TLE_URL"));
        return;
    }
    // The attempt is noted on the schedule before the download starts.
    schedule_.attempted(nowUtc());
    // The station's current satellite list is handed over at each run, so the list in effect at
    // that moment is the one used.
    refresh_->setListedNames(view_.satellites());
    refresh_->start();
}

void Unattended::tick()
{
    if (!started_)
        return;
    const QDateTime now = nowUtc();
    // A refresh still running is not started again, even while the schedule says one is due.
    if (refresh_ && schedule_.isDue(now) && !refresh_->isRunning())
        refreshNow();
    warnAboutAge(now);
    follower_.tick(now, selected(), view_.isSelecting());
    // On the first tick after start nextStatus_ is null, so a line is written at once. A
    // STATUS_MINUTES of 0 turns status lines off.
    if (statusLineEnabled_ && settings_.StatusMinutes > 0 && (nextStatus_.isNull() || now >= nextStatus_))
        writeStatusLine(now);
}

void Unattended::takeNewElementSets(bool replaced)
{
    if (!replaced)
        return;
    // A false return means the selected satellite was dropped from the new sets; the station keeps
    // its old elements.
    if (!station_.reloadElementSets())
        station_.logEvent(QStringLiteral("element sets: %1 is no longer listed and keeps its old elements").arg(selectedName()));
    // The candidates are rebuilt so that the follower sees the new elements.
    follower_.setCandidates(catalogueCandidates());
    emit elementSetsChanged();
}

void Unattended::follow(const QString &name)
{
    station_.followSatellite(name);
}

// The age is the one the station's tracking second has just worked out.
void Unattended::warnAboutAge(const QDateTime &now)
{
    const std::optional<double> age = view_.elementSetAgeDays();
    if (!age)
        return;
    if (const std::optional<QString> warning = ageWatch_.check(*age, now))
        station_.logEvent(*warning);
}

void Unattended::writeStatusLine(const QDateTime &now)
{
    // The next due time is counted from this write. With STATUS_MINUTES 15 and now 10:00:07, the
    // next line is due at 10:15:07.
    nextStatus_ = now.addSecs(settings_.StatusMinutes * 60);
    const StationCounters counters = view_.counters();
    StationFigures f;
    f.received = counters.received;
    f.logged = counters.logged;
    f.queued = counters.queued;
    f.uploaded = counters.uploads.HttpPostOk;
    f.dropped = counters.uploads.dropped;
    f.uploadsOff = !view_.switches().uploadAllowed;
    f.satellite = selectedName();
    f.elevation = view_.trackComputed() ? std::optional(view_.track().SatElevation) : std::nullopt;
    std::vector<NamedElements> watched = follower_.candidates();
    // With no follower candidates, only the selected satellite is searched for a next pass.
    if (watched.empty())
        watched.push_back(selected());
    const UtcSeconds t = now.toSecsSinceEpoch();
    // Passes are looked for over the next 24 hours. The first row, in the order returned, whose
    // AOS is strictly after now is taken, so a pass already under way is skipped.
    for (const PassRow &row : FindPassesOfAll(watched, site(), t, t + StatusLookAhead)) {
        if (row.Aos > t) {
            f.nextPass = QStringLiteral("%1 at %2 UTC").arg(EightBitText(row.Satellite),
                QDateTime::fromSecsSinceEpoch(row.Aos, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            break;
        }
    }
    // Only each device's line is reported; its name and answering flag are not used here.
    for (const auto &[name, answering, line] : view_.equipment())
        f.devices.append(line);
    emit statusLine(StatusLineText(f));
}

std::vector<NamedElements> Unattended::withElements(const QStringList &names, int limit) const
{
    std::vector<NamedElements> satellites;
    for (const QString &name : names) {
        // The limit is checked before each addition, so at most `limit` satellites are returned.
        // Names without elements are skipped and do not count toward it.
        if (static_cast<int>(satellites.size()) >= limit)
            break;
        if (const std::optional<OrbitalElements> elements = view_.elementsOf(name))
            satellites.push_back({EightBitString(name), *elements});
    }
    return satellites;
}

// sat_app.ini's satellites that have element sets, in the catalogue's order.
std::vector<NamedElements> Unattended::catalogueCandidates() const
{
    return withElements(view_.catalogueSatellites(), ElementTable::Capacity);
}

NamedElements Unattended::selected() const
{
    return {EightBitString(selectedName()), view_.selectedElements()};
}

std::vector<NamedElements> Unattended::passSatellites() const
{
    const std::vector<NamedElements> candidates = catalogueCandidates();
    // When no catalogue satellite has elements, the station's own list is used instead, capped at
    // 200.
    return candidates.empty() ? withElements(view_.satellites(), MaxPassSatellites) : candidates;
}

StationSite Unattended::site() const
{
    return view_.site();
}

QDateTime Unattended::nowUtc() const
{
    return UtcNow(clock_);
}

QString Unattended::selectedName() const
{
    return view_.selectedName();
}

std::optional<AzEl> Unattended::antennaDirection() const
{
    return view_.antennaDirection();
}
