/*
 * Runs an unattended station's chores from the station's second tick once start() has taken the
 * settings: element sets downloaded on a schedule and reloaded when replaced, a warning as the
 * loaded sets age, and the pass follower that picks the satellite to track. It also answers the
 * pass forecast's PassesInput questions from the station it is handed, so forecast and follower
 * choose from the same satellites. The follower's choices and all log lines go back to the station
 * through its public calls.
 */
#include "passes/unattended.h"

#include "passes/passesstation.h"
#include "common/displaytext.h"
#include "common/text.h"
#include "timeutil/timestamps.h"
#include "tle/elementsetrefresh.h"

#include <QFileInfo>

namespace {

// Cap on the listed satellites searched when the catalogue names none that have element sets.
constexpr int MaxPassSatellites = 200;
// nextPassText looks one day ahead.
constexpr UtcSeconds StatusLookAhead = 24 * 3600;

} // namespace

// The follower starts with an empty site that start() replaces; tick() ignores the second ticks
// connected here until start() has run.
Unattended::Unattended(PassesStation &station, const Clock &clock, QObject *parent)
    : QObject(parent), station_(station), clock_(clock), follower_(StationSite{})
{
    connect(&follower_, &PassFollower::eventLine, &station_, &PassesStation::logEvent);
    connect(&follower_, &PassFollower::choose, this, &Unattended::follow);
    connect(&station_, &PassesStation::secondTick, this, &Unattended::tick);
}

Unattended::~Unattended() = default;

void Unattended::start(bool followPasses)
{
    settings_ = station_.settings();
    const QString tleFile = station_.elementSetFile();
    // A refresh needs both an address and a file to write; without either, refresh_ stays null and
    // refreshNow only logs why.
    if (!settings_.TleUrls.isEmpty() && !tleFile.isEmpty()) {
        refresh_ = std::make_unique<ElementSetRefresh>(settings_.TleUrls, tleFile);
        connect(refresh_.get(), &ElementSetRefresh::eventLine, &station_, &PassesStation::logEvent);
        connect(refresh_.get(), &ElementSetRefresh::finished, this, &Unattended::takeNewElementSets);
        schedule_ = RefreshSchedule(settings_.TleRefreshHours);
        const QFileInfo file(tleFile);
        // The schedule gets the file's last modification time in UTC, or a null QDateTime when
        // there is no file yet.
        schedule_.begin(nowUtc(), file.exists() ? file.lastModified().toUTC() : QDateTime());
    }
    follower_.setSite(site());
    follower_.setMinElevation(settings_.FollowMinElevation);
    follower_.setHoldMinutes(settings_.FollowHoldMinutes);
    follower_.setCandidates(catalogueCandidates());
    // The command line can only switch following on; with false it falls back to FOLLOW_PASSES.
    follower_.setEnabled(followPasses || settings_.FollowPasses);
    // Set last, so the first tick that acts sees the follower fully set.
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
    // The attempt is recorded with the schedule before the download starts, whether it came from
    // the schedule or from the operator.
    schedule_.attempted(nowUtc());
    // The station's listed satellites are handed over at each start, so a list changed since
    // start() is used.
    refresh_->setListedNames(station_.satellites());
    refresh_->start();
}

void Unattended::tick()
{
    if (!started_)
        return;
    const QDateTime now = nowUtc();
    // A due refresh waits while one still runs; a later tick tries again.
    if (refresh_ && schedule_.isDue(now) && !refresh_->isRunning())
        refreshNow();
    warnAboutAge(now);
    // Each second the follower gets the selected satellite and whether the operator is choosing
    // one at that moment.
    follower_.tick(now, selected(), station_.isSelecting());
}

void Unattended::takeNewElementSets(bool replaced)
{
    // A download that replaced nothing leaves the loaded sets and the follower's candidates as
    // they are.
    if (!replaced)
        return;
    if (!station_.reloadElementSets())
        station_.logEvent(QStringLiteral("element sets: %1 is no longer listed and keeps its old elements").arg(selectedName()));
    // Candidates are rebuilt from the new sets before elementSetsChanged, so a listener that calls
    // passSatellites gets the new elements.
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
    const std::optional<double> age = station_.elementSetAgeDays();
    if (!age)
        return;
    if (const std::optional<QString> warning = ageWatch_.check(*age, now))
        station_.logEvent(*warning);
}

QString Unattended::nextPassText(const QDateTime &now) const
{
    std::vector<NamedElements> watched = follower_.candidates();
    // With no followed candidates, the selected satellite is searched alone.
    if (watched.empty())
        watched.push_back(selected());
    const UtcSeconds t = now.toSecsSinceEpoch();
    for (const PassRow &row : FindPassesOfAll(watched, site(), t, t + StatusLookAhead)) {
        // A pass already in progress at `now` is skipped; the text names the first row, in the
        // returned order, that rises after `now`.
        if (row.Aos > t)
            return QStringLiteral("%1 at %2 UTC").arg(EightBitText(row.Satellite),
                UtcDateTimeText(row.Aos));
    }
    return {};
}

std::vector<NamedElements> Unattended::withElements(const QStringList &names, int limit) const
{
    std::vector<NamedElements> satellites;
    for (const QString &name : names) {
        // The limit counts satellites taken, not names looked at: names without elements do not
        // use it up.
        if (static_cast<int>(satellites.size()) >= limit)
            break;
        if (const std::optional<OrbitalElements> elements = station_.elementsOf(name))
            satellites.push_back({EightBitString(name), *elements});
    }
    return satellites;
}

// sat_app.ini's satellites that have element sets, in the catalogue's order.
std::vector<NamedElements> Unattended::catalogueCandidates() const
{
    // At most ElementTable::Capacity satellites, whatever the catalogue lists.
    return withElements(station_.catalogueSatellites(), ElementTable::Capacity);
}

NamedElements Unattended::selected() const
{
    return {EightBitString(selectedName()), station_.selectedElements()};
}

std::vector<NamedElements> Unattended::passSatellites() const
{
    const std::vector<NamedElements> candidates = catalogueCandidates();
    // An empty candidate list falls back to every listed satellite that has elements, at most 200.
    return candidates.empty() ? withElements(station_.satellites(), MaxPassSatellites) : candidates;
}

StationSite Unattended::site() const
{
    return station_.site();
}

QDateTime Unattended::nowUtc() const
{
    return UtcNow(clock_);
}

QString Unattended::selectedName() const
{
    return station_.selectedName();
}

std::optional<AzEl> Unattended::antennaDirection() const
{
    return station_.antennaDirection();
}
