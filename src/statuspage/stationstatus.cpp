#include "statuspage/stationstatus.h"

#include "statuspage/webtext.h"
#include "station/programstate.h"
#include "station/station.h"
#include "station/unattended.h"
#include "common/text.h"
#include "kiss/ax25header.h"
#include "kiss/kisslink.h"
#include "timeutil/clock.h"
#include "track/trackingcycle.h"
#include "upload/uploadpipeline.h"

StationStatus::StationStatus(const Station &station, const Unattended &unattended, const Clock &clock, QObject *parent)
    : QObject(parent), station_(station), unattended_(unattended), clock_(clock), forecast_(unattended)
{
    connect(&station_, &Station::frameListAdded, this, &StationStatus::takeFrame);
    connect(&unattended_, &Unattended::elementSetsChanged, &forecast_, &PassForecast::elementSetsChanged);
}

std::shared_ptr<const StatusSnapshot> StationStatus::snapshot()
{
    if (!snapshot_ || built_.elapsed() >= MinSnapshotAgeMs) {
        snapshot_ = std::make_shared<const StatusSnapshot>(build());
        built_.start();
    }
    return snapshot_;
}

// A frame was just taken in: the state still holds it.
void StationStatus::takeFrame()
{
    const ProgramState &s = station_.state();
    const Ax25Header header = DecodeAx25Header(s.RxData);
    const bool decoded = header.kind == Ax25Header::Kind::Decoded;
    frames_.prepend(FrameSummary{clock_.now().toUTC(), s.FrameHex.size() / 2, decoded ? TrimBlanks(header.source) : QString(),
                                 decoded ? TrimBlanks(header.dest) : QString(), s.FrameHex.left(2 * HexStartBytes)});
    if (frames_.size() > StatusSnapshot::FrameListLength)
        frames_.removeLast();
}

StatusSnapshot StationStatus::build() const
{
    const ProgramState &state = station_.state();
    const KissLink &link = station_.link();
    const QDateTime now = clock_.now().toUTC();
    StatusSnapshot s;
    s.generated = now;
    s.version = QStringLiteral(TELLWICK_VERSION);

    s.callSign = state.config.MyCall;
    s.latitude = state.config.QthLat;
    s.longitude = state.config.QthLong;
    s.heightMetres = state.config.QthHeight * 1000;
    s.stationDir = station_.options().stationDir;

    s.kissRemote = link.host() + u':' + link.portText();
    s.kissState = ConnectionStateText(link.state()).text;
    s.kissConnected = link.state() == KissState::Connected;
    s.connectionLine = link.connectionLine();

    s.holdBackBelowHorizon = state.switches.holdBackBelowHorizon;
    s.startSoundmodem = state.switches.startSoundmodem;
    s.suppressFrameDump = state.switches.suppressFrameDump;
    s.uploadAllowed = state.switches.uploadAllowed;
    s.keepConnected = state.switches.keepConnected;
    s.followPasses = unattended_.followsPasses();

    s.received = state.Packets;
    s.logged = state.FramesLogged;
    s.heldBack = state.FramesHeldBack;
    s.frames = frames_;
    if (!frames_.isEmpty())
        s.lastFrame = frames_.first().time;

    addSatellite(s, now);
    addUploads(s);
    addPasses(s, now);
    return s;
}

void StationStatus::addSatellite(StatusSnapshot &s, const QDateTime &now) const
{
    const ProgramState &state = station_.state();
    s.satellite = unattended_.selectedName();
    s.noradId = state.satellite.NoradId;
    const OrbitalElements &elements = state.satellite.CurrentElements;
    if (elements.MeanMotion == 0)
        return;
    s.azimuth = state.track.SatAzimuth;
    s.elevation = state.track.SatElevation;
    TrackState unused;
    const CycleResult r = TrackingCycle(elements, unattended_.site(), 0, 0, CycleTimeAt(now.toSecsSinceEpoch()), unused);
    s.elementAgeDays = r.DayNumber + r.DayFraction - r.EpochDay;
}

void StationStatus::addUploads(StatusSnapshot &s) const
{
    const UploadPipeline &uploads = station_.uploads();
    s.queued = uploads.queued();
    const QList<EndpointStatus> endpoints = uploads.endpoints();
    for (qsizetype i = 0; i < endpoints.size(); ++i) {
        const EndpointStatus &e = endpoints[i];
        s.endpoints.append(EndpointSummary{ShownUrl(e.url), e.accepted, e.refused, e.retried, e.queued, e.lastStatus,
                                           e.lastWhen, double(e.backoffMs) / 1000, e.held.join(QStringLiteral("; "))});
        // The first is the telemetry server's; the others are the teams' copies.
        if (i == 0) {
            s.uploaded = e.accepted;
            s.refused = e.refused;
        }
    }
}

void StationStatus::addPasses(StatusSnapshot &s, const QDateTime &now) const
{
    const UtcSeconds t = now.toSecsSinceEpoch();
    const auto at = [](UtcSeconds seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); };
    for (const PassRow &row : forecast_.rows())
        if (row.Los >= t)
            s.passes.append(PassSummary{EightBitText(row.Satellite), at(row.Aos), at(row.Los), at(row.MaxElevationTime),
                                        row.MaxElevation, row.AosAzimuth, row.LosAzimuth, row.Aos <= t});
    const SkyPicture sky = SelectedSatelliteSky(forecast_.rows(), unattended_, t);
    for (const QPointF &p : sky.track)
        s.skyTrack.append(SkyPoint{p.x(), p.y()});
    if (sky.position)
        s.skyPosition = SkyPoint{sky.position->x(), sky.position->y()};
    s.skyCaption = sky.caption;
}
