/*
 * Keeps a forecast of satellite passes for the next 24 hours, recomputed on a worker thread, and
 * draws the selected satellite's pass as a sky picture. A one-second timer calls tick, which
 * starts a search when none is running and the ten-minute mark has passed. startSearch copies the
 * satellites and site into the worker, and the watcher's finished signal hands the rows to
 * takeResult, which stores them and emits updated. A change of element sets during a search is
 * remembered and searched again once the result is in. SatelliteSky samples the selected
 * satellite's first unfinished pass from AOS to LOS.
 */
#include "station/passforecast.h"

#include "common/text.h"
#include "track/trackingcycle.h"

#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int SearchEveryMinutes = 10;
constexpr UtcSeconds SearchAhead = 24 * 3600;
// Searching from an hour back finds the real AOS of a pass that is in progress now.
constexpr UtcSeconds SearchBehind = 3600;
// A track has a point every TrackStep seconds, or at most MaxTrackPoints points for a long pass.
constexpr UtcSeconds TrackStep = 10;
// Worked example: a 7200 s pass gives 7200 / 360 = 20 s, larger than TrackStep, so it is drawn
// with about 360 points.
constexpr UtcSeconds MaxTrackPoints = 360;

// Each call fills a fresh TrackState, so no sample carries values over from the one before.
TrackState LookAt(const OrbitalElements &elements, const StationSite &site, UtcSeconds t)
{
    TrackState state;
    TrackingCycle(elements, site, 0, 0, CycleTimeAt(t), state);
    return state;
}

} // namespace

PassForecast::PassForecast(const PassesInput &input, QObject *parent) : QObject(parent), input_(input)
{
    // Connected before the first tick, so the finished signal of the first search reaches
    // takeResult.
    connect(&search_, &QFutureWatcher<std::vector<PassRow>>::finished, this, &PassForecast::takeResult);
    connect(&tick_, &QTimer::timeout, this, &PassForecast::tick);
    tick_.start(1000);
    // nextSearch_ is still null here, so the first search starts at once instead of a second
    // later.
    tick();
}

void PassForecast::elementSetsChanged()
{
    // A search is never started over a running one; searchAgain_ makes takeResult start another as
    // soon as this one delivers.
    if (search_.isRunning())
        searchAgain_ = true;
    else
        startSearch();
}

void PassForecast::tick()
{
    // A null nextSearch_ means no search has run yet.
    if (!search_.isRunning() && (nextSearch_.isNull() || input_.nowUtc() >= nextSearch_))
        startSearch();
}

void PassForecast::startSearch()
{
    const QDateTime now = input_.nowUtc();
    // The next search is timed from the start of this one, not from when it finishes.
    nextSearch_ = now.addSecs(SearchEveryMinutes * 60);
    const UtcSeconds from = now.toSecsSinceEpoch();
    search_.setFuture(QtConcurrent::run(
        [satellites = input_.passSatellites(), site = input_.site(), from] {
            std::vector<PassRow> rows = FindPassesOfAll(satellites, site, from - SearchBehind, from + SearchAhead);
            // Passes that ended before now are dropped, while one in progress keeps its real AOS
            // from up to an hour back.
            std::erase_if(rows, [from](const PassRow &row) { return row.Los < from; });
            return rows;
        }));
}

void PassForecast::takeResult()
{
    rows_ = search_.result();
    emit updated();
    // The stale rows are published first; updated is emitted again when the repeated search
    // finishes.
    if (searchAgain_) {
        searchAgain_ = false;
        startSearch();
    }
}

namespace {

SkyPicture WithAntenna(SkyPicture sky, const std::optional<AzEl> &antenna)
{
    if (!antenna)
        return sky;
    sky.antenna = QPointF(antenna->azimuth, antenna->elevation);
    sky.caption += QStringLiteral("  antenna El %1 Az %2").arg(DegreesText(antenna->elevation, 1), DegreesText(antenna->azimuth, 0));
    return sky;
}

SkyPicture SatelliteSky(const std::vector<PassRow> &rows, const PassesInput &input, UtcSeconds now)
{
    const QString selected = input.selectedName();
    const std::string name = EightBitString(selected);
    const std::vector<NamedElements> satellites = input.passSatellites();
    const auto satellite = std::find_if(satellites.begin(), satellites.end(),
                                        [&](const NamedElements &s) { return s.Name == name; });
    const auto pass = std::find_if(rows.begin(), rows.end(),
                                   [&](const PassRow &row) { return row.Satellite == name && row.Los >= now; });
    // Either lookup failing gives an empty track, no position, and a caption only.
    if (satellite == satellites.end() || pass == rows.end())
        return {{}, std::nullopt, QStringLiteral("%1: no pass in the next 24 h").arg(selected)};
    SkyPicture sky;
    // The step never falls below TrackStep, so short passes are sampled every 10 s.
    const UtcSeconds step = std::max(TrackStep, pass->DurationSeconds() / MaxTrackPoints);
    for (UtcSeconds t = pass->Aos; t < pass->Los; t += step) {
        const TrackState s = LookAt(satellite->Elements, input.site(), t);
        sky.track << QPointF(s.SatAzimuth, s.SatElevation);
    }
    // Sampling stops short of LOS, so the track is closed on the horizon at the LOS azimuth.
    sky.track << QPointF(pass->LosAzimuth, 0);
    const TrackState here = LookAt(satellite->Elements, input.site(), now);
    // The current position is only drawn while the satellite is above the horizon; otherwise the
    // caption gives the next AOS.
    if (here.SatElevation > 0) {
        sky.position = QPointF(here.SatAzimuth, here.SatElevation);
        sky.caption = QStringLiteral("%1  El %2  Az %3")
                          .arg(selected, DegreesText(here.SatElevation, 1), DegreesText(here.SatAzimuth, 0));
    } else {
        sky.caption = QStringLiteral("%1  next AOS %2 UTC").arg(selected, PassTimeText(pass->Aos));
    }
    return sky;
}

} // namespace

SkyPicture SelectedSatelliteSky(const std::vector<PassRow> &rows, const PassesInput &input, UtcSeconds now)
{
    return WithAntenna(SatelliteSky(rows, input, now), input.antennaDirection());
}

QString PassTimeText(UtcSeconds t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString PassDurationText(UtcSeconds seconds)
{
    // Minutes are not wrapped into hours: 125 gives "2:05" and 3725 gives "62:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString DegreesText(double value, int decimals)
{
    // For example DegreesText(12.36, 1) gives "12.4°".
    return QString::number(value, 'f', decimals) + QChar(0x00B0);
}
