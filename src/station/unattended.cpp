#include "station/unattended.h"

#include "station/applogging.h"
#include "station/programstate.h"
#include "station/station.h"
#include "station/statusline.h"
#include "common/files.h"
#include "common/text.h"
#include "kiss/kisslink.h"
#include "timeutil/timestamps.h"
#include "tle/elementsetrefresh.h"
#include "track/elementselect.h"
#include "track/trackingcycle.h"
#include "upload/uploadpipeline.h"

#include <QFileInfo>
#include <QTimeZone>

namespace {

constexpr int MaxPassSatellites = 200;
constexpr UtcSeconds StatusLookAhead = 24 * 3600;

QString WithoutBlanks(QString name)
{
    return name.remove(u' ');
}

} // namespace

Unattended::Unattended(Station &station, const Clock &clock, QObject *parent)
    : QObject(parent), station_(station), clock_(clock), follower_(StationSite{})
{
    connect(&follower_, &PassFollower::eventLine, &station_, &Station::logEvent);
    connect(&follower_, &PassFollower::choose, this, &Unattended::follow);
    connect(&station_, &Station::secondTick, this, &Unattended::tick);
}

Unattended::~Unattended() = default;

void Unattended::start(bool followPasses)
{
    const FileRead conf = ReadWholeFile(station_.confPath());
    settings_ = ReadUnattendedSettings(conf.bytes);
    const QString tleFile = station_.state().config.TleFilePath;
    if (!settings_.TleUrls.isEmpty() && !tleFile.isEmpty()) {
        refresh_ = std::make_unique<ElementSetRefresh>(settings_.TleUrls, tleFile);
        connect(refresh_.get(), &ElementSetRefresh::eventLine, &station_, &Station::logEvent);
        connect(refresh_.get(), &ElementSetRefresh::finished, this, &Unattended::takeNewElementSets);
        schedule_ = RefreshSchedule(settings_.TleRefreshHours);
        const QFileInfo file(tleFile);
        schedule_.begin(nowUtc(), file.exists() ? file.lastModified().toUTC() : QDateTime());
    }
    follower_.setSite(site());
    follower_.setMinElevation(settings_.FollowMinElevation);
    follower_.setCandidates(catalogueCandidates());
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
    schedule_.attempted(nowUtc());
    refresh_->setListedNames(station_.display().Combo1Items);
    refresh_->start();
}

void Unattended::tick()
{
    if (!started_)
        return;
    const QDateTime now = nowUtc();
    if (refresh_ && schedule_.isDue(now) && !refresh_->isRunning())
        refreshNow();
    warnAboutAge(now);
    if (retickUpload_ && !station_.isSelecting()) {
        retickUpload_ = false;
        station_.setUploadAllowed(true);
    }
    follower_.tick(now, selected(), station_.isSelecting());
    if (statusLineEnabled_ && settings_.StatusMinutes > 0 && (nextStatus_.isNull() || now >= nextStatus_))
        writeStatusLine(now);
}

void Unattended::takeNewElementSets(bool replaced)
{
    if (!replaced)
        return;
    if (!station_.reloadElementSets())
        station_.logEvent(QStringLiteral("element sets: %1 is no longer listed and keeps its old elements").arg(selectedName()));
    follower_.setCandidates(catalogueCandidates());
    emit elementSetsChanged();
}

// The follower's choice goes through the normal selection, which clears "allow data transfer".
void Unattended::follow(const QString &name)
{
    retickUpload_ = station_.state().switches.uploadAllowed;
    station_.selectSatellite(name);
}

void Unattended::warnAboutAge(const QDateTime &now)
{
    const OrbitalElements &elements = station_.state().satellite.CurrentElements;
    if (elements.MeanMotion == 0)
        return;
    TrackState unused;
    const CycleResult r = TrackingCycle(elements, site(), 0, 0, CycleTimeAt(now.toSecsSinceEpoch()), unused);
    if (const std::optional<QString> warning = ageWatch_.check(r.DayNumber + r.DayFraction - r.EpochDay, now))
        station_.logEvent(*warning);
}

void Unattended::writeStatusLine(const QDateTime &now)
{
    nextStatus_ = now.addSecs(settings_.StatusMinutes * 60);
    const ProgramState &s = station_.state();
    StationFigures f;
    f.received = s.Packets;
    f.logged = s.FramesLogged;
    f.queued = station_.uploads().queued();
    f.uploaded = station_.uploads().counters().HttpPostOk;
    f.satellite = selectedName();
    f.elevation = s.track.Computed ? std::optional(s.track.SatElevation) : std::nullopt;
    std::vector<NamedElements> watched = follower_.candidates();
    if (watched.empty())
        watched.push_back(selected());
    const UtcSeconds t = now.toSecsSinceEpoch();
    for (const PassRow &row : FindPassesOfAll(watched, site(), t, t + StatusLookAhead)) {
        if (row.Aos > t) {
            f.nextPass = QStringLiteral("%1 at %2 UTC").arg(EightBitText(row.Satellite),
                QDateTime::fromSecsSinceEpoch(row.Aos, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            break;
        }
    }
    emit statusLine(StatusLineText(f));
}

std::vector<NamedElements> Unattended::listedSatellites(int limit) const
{
    std::vector<NamedElements> satellites;
    for (const QString &name : station_.display().Combo1Items) {
        if (static_cast<int>(satellites.size()) >= limit)
            break;
        if (const auto chosen = SelectElementSet(station_.state().elementTable, EightBitString(name)))
            satellites.push_back({EightBitString(name), chosen->CurrentElements});
    }
    return satellites;
}

// sat_app.ini's satellites that have element sets, in the catalogue's order.
std::vector<NamedElements> Unattended::catalogueCandidates() const
{
    const FileRead catalogue = ReadWholeFile(station_.state().config.SatAppPath);
    const std::vector<NamedElements> listed = listedSatellites(ElementTable::Capacity);
    std::vector<NamedElements> candidates;
    for (const QByteArray &line : SplitLines(catalogue.bytes)) {
        const QString name = EightBitText(line).section(u';', 0, 0);
        for (const NamedElements &satellite : listed) {
            if (!name.isEmpty() && WithoutBlanks(EightBitText(satellite.Name)) == name) {
                candidates.push_back(satellite);
                break;
            }
        }
    }
    return candidates;
}

NamedElements Unattended::selected() const
{
    return {EightBitString(selectedName()), station_.state().satellite.CurrentElements};
}

std::vector<NamedElements> Unattended::passSatellites() const
{
    const std::vector<NamedElements> candidates = catalogueCandidates();
    return candidates.empty() ? listedSatellites(MaxPassSatellites) : candidates;
}

StationSite Unattended::site() const
{
    const SettingsInUse &c = station_.state().config;
    return {c.QthLat, c.QthLong, c.QthHeight};
}

QDateTime Unattended::nowUtc() const
{
    return UtcNow(clock_);
}

QString Unattended::selectedName() const
{
    return station_.display().Combo1Text;
}
