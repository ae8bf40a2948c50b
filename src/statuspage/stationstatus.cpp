/*
 * Gathers what the status page shows. takeFrame keeps a newest-first list of frame summaries, fed
 * by the view's frameTaken signal. snapshot hands out a shared, immutable StatusSnapshot that
 * build assembles from the view, the counters, the upload endpoints, the pass forecast and the
 * process figures. A snapshot is reused until it is MinSnapshotAgeMs old. Element set changes from
 * Unattended reach the forecast through a signal, so its rows follow the current sets.
 */
#include "statuspage/stationstatus.h"

#include "statuspage/processsummary.h"
#include "statuspage/webtext.h"
#include "station/stationview.h"
#include "passes/unattended.h"
#include "common/text.h"
#include "kiss/ax25header.h"
#include "timeutil/clock.h"

#include <QTimeZone>

StationStatus::StationStatus(const StationView &view, const Unattended &unattended, const Clock &clock,
                             const QDateTime &started, QObject *parent)
    : QObject(parent), view_(view), unattended_(unattended), clock_(clock), forecast_(unattended), started_(started)
{
    // Frames arrive by signal, so the list is current whenever a snapshot is built.
    connect(&view_, &StationView::frameTaken, this, &StationStatus::takeFrame);
    connect(&unattended_, &Unattended::elementSetsChanged, &forecast_, &PassForecast::elementSetsChanged);
}

std::shared_ptr<const StatusSnapshot> StationStatus::snapshot()
{
    // The first call builds because snapshot_ is null; later calls reuse it until 250 ms have
    // passed. Clients keep holding an older snapshot through their shared_ptr while a new one
    // replaces it here.
    if (!snapshot_ || built_.elapsed() >= MinSnapshotAgeMs) {
        snapshot_ = std::make_shared<const StatusSnapshot>(build());
        built_.start();
    }
    return snapshot_;
}

namespace {

QString PrintableText(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes)
        text += c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QChar(u'.');
    return text;
}

} // namespace

void StationStatus::takeFrame(const TakenFrame &frame)
{
    // The header repeats the same addresses in every frame; what follows tells frames apart.
    const int skip = frame.source.isEmpty() ? 0 : Ax25InfoStart;
    // The hex is decoded, the header bytes are skipped when a source address exists, and at most
    // 16 bytes are kept. The length is counted from the hex: 40 digits make 20 bytes.
    const QByteArray start = QByteArray::fromHex(frame.frameHex.toLatin1()).mid(skip, HexStartBytes);
    frames_.prepend(FrameSummary{frame.arrivalUtc, frame.frameHex.size() / 2, TrimBlanks(frame.source),
                                 TrimBlanks(frame.dest), QString::fromLatin1(start.toHex().toUpper()), PrintableText(start)});
    // Prepending, then dropping the last entry, keeps only the newest FrameListLength frames.
    if (frames_.size() > StatusSnapshot::FrameListLength)
        frames_.removeLast();
}

StatusSnapshot StationStatus::build() const
{
    const QDateTime now = clock_.now().toUTC();
    StatusSnapshot s;
    s.generated = now;
    s.version = QStringLiteral(TELLWICK_VERSION);

    const StationSite site = view_.site();
    s.callSign = view_.callSign();
    s.latitude = site.QthLat;
    s.longitude = site.QthLong;
    // The site height is held in kilometres: 0.25 becomes 250 metres.
    s.heightMetres = site.QthHeight * 1000;
    s.stationDir = view_.stationDir();
    s.orbitModel = QString::fromLatin1(TrackModelName(site.Model));

    s.kissRemote = view_.kissRemote();
    s.kissState = ConnectionStateText(view_.linkState()).text;
    // Connected is the only link state that counts as connected.
    s.kissConnected = view_.linkState() == KissState::Connected;
    s.connectionLine = view_.connectionLine();

    const OperatorSwitches &switches = view_.switches();
    s.holdBackBelowHorizon = switches.holdBackBelowHorizon;
    s.startSoundmodem = switches.startSoundmodem;
    s.suppressFrameDump = switches.suppressFrameDump;
    s.uploadAllowed = switches.uploadAllowed;
    s.keepConnected = switches.keepConnected;
    s.followPasses = unattended_.followsPasses();

    const StationCounters counters = view_.counters();
    s.received = counters.received;
    s.logged = counters.logged;
    s.heldBack = counters.heldBack;
    s.refusedKept = counters.refusedKept;
    s.held = counters.held;
    s.queued = counters.queued;
    // The frame list is copied, so frames taken later leave snapshots already handed out
    // unchanged.
    s.frames = frames_;
    if (!frames_.isEmpty())
        s.lastFrame = frames_.first().time;

    addSatellite(s);
    addUploads(s);
    addPasses(s, now);
    for (const auto &[name, answering, line] : view_.equipment())
        s.equipment.append(EquipmentLine{name, answering, line});
    // Process figures are read afresh at each build, so at most every 250 ms.
    s.process = ReadProcessSummary(started_);
    s.dropped = counters.uploads.dropped;
    s.backlog = view_.backlogOnDisk();
    s.rotator = view_.rotatorFigures();
    s.radios = view_.radioFigures();
    s.health = HealthOf(view_);
    return s;
}

void StationStatus::addSatellite(StatusSnapshot &s) const
{
    s.satellite = view_.selectedName();
    s.noradId = view_.selectedNorad();
    // Without a computed track, azimuth and elevation keep the snapshot's defaults.
    if (view_.trackComputed()) {
        s.azimuth = view_.track().SatAzimuth;
        s.elevation = view_.track().SatElevation;
    }
    s.elementAgeDays = view_.elementSetAgeDays();
}

void StationStatus::addUploads(StatusSnapshot &s) const
{
    for (const EndpointStatus &e : view_.uploadEndpoints()) {
        // The backoff goes from milliseconds to seconds (1500 becomes 1.5), and the held reasons
        // are joined with "; ".
        s.endpoints.append(EndpointSummary{ShownUrl(e.url), e.accepted, e.refused, e.retried, e.queued, e.lastStatus,
                                           e.lastWhen, double(e.backoffMs) / 1000, e.held.join(QStringLiteral("; ")),
                                           e.failing});
        // The page's upload totals are sums over all endpoints.
        s.uploaded += e.accepted;
        s.refused += e.refused;
    }
}

void StationStatus::addPasses(StatusSnapshot &s, const QDateTime &now) const
{
    const UtcSeconds t = now.toSecsSinceEpoch();
    const auto at = [](UtcSeconds seconds) { return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()); };
    for (const PassRow &row : forecast_.rows())
        if (row.Los >= t)
            s.passes.append(PassSummary{EightBitText(row.Satellite), at(row.Aos), at(row.Los), at(row.MaxElevationTime),
                                        row.MaxElevation, row.AosAzimuth, row.LosAzimuth, row.Aos <= t,
                                        row.UpAtStart, row.UpAtEnd});
    // The sky picture comes from the same forecast rows as the pass list.
    const SkyPicture sky = SelectedSatelliteSky(forecast_.rows(), unattended_, t);
    for (const QPointF &p : sky.track)
        s.skyTrack.append(SkyPoint{p.x(), p.y()});
    if (sky.position)
        s.skyPosition = SkyPoint{sky.position->x(), sky.position->y()};
    s.skyCaption = sky.caption;
}
