/*
 * Keeps the forecast of coming passes fresh. A one-second timer and element-set changes start a
 * search, which runs FindPassesOfAll on a worker thread over copies of the pass satellites and the
 * site; the watcher's finished signal brings the rows back to this object, which then emits
 * updated(). At most one search runs at a time, and a change of element sets during a search is
 * remembered and served once it ends. The free functions turn rows into the sky picture of the
 * selected satellite: its pass track, its position while up, the antenna's direction and a
 * caption.
 */
#include "passes/passforecast.h"

#include "common/text.h"
#include "track/trackingcycle.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Minutes between searches when nothing else starts one; startSearch sets nextSearch_ from it.
constexpr int SearchEveryMinutes = 10;
// Passes that rise within the next 24 hours are listed.
constexpr UtcSeconds ListAhead = 24 * 3600;
// Searching from an hour back finds the real AOS of a pass that is in progress now, and on for two
// more hours the real LOS of a pass that rises near the end.
constexpr UtcSeconds SearchBehind = 3600;
// With `from` the search time, passes are searched from from - 3600 to from + 86400 + 7200; from =
// 0 gives -3600 to 93600.
constexpr UtcSeconds SearchBeyond = 2 * 3600;
// A track has a point every TrackStep seconds, or at most MaxTrackPoints points for a long pass.
constexpr UtcSeconds TrackStep = 10;
constexpr UtcSeconds MaxTrackPoints = 360;

} // namespace

// Until the first search ends, rows() is empty.
PassForecast::PassForecast(const PassesInput &input, QObject *parent) : QObject(parent), input_(input)
{
    // takeResult reads search_.result() only after the future has finished.
    connect(&search_, &QFutureWatcher<std::vector<PassRow>>::finished, this, &PassForecast::takeResult);
    connect(&tick_, &QTimer::timeout, this, &PassForecast::tick);
    tick_.start(1000);
    // nextSearch_ is still null here, so this first tick starts a search at once instead of a
    // second later.
    tick();
}

void PassForecast::elementSetsChanged()
{
    // A running search works on the satellites it copied when it started, so it is left to end;
    // the flag makes takeResult start a fresh search then.
    if (search_.isRunning())
        searchAgain_ = true;
    else
        startSearch();
}

void PassForecast::tick()
{
    // A search that runs past its 10 minutes delays the next one until the first tick after it
    // ends.
    if (!search_.isRunning() && (nextSearch_.isNull() || input_.nowUtc() >= nextSearch_))
        startSearch();
}

void PassForecast::startSearch()
{
    const QDateTime now = input_.nowUtc();
    // The 10 minutes count from the start of this search, not from its end.
    nextSearch_ = now.addSecs(SearchEveryMinutes * 60);
    const UtcSeconds from = now.toSecsSinceEpoch();
    // The lambda captures the satellites and the site by value, so the worker reads only its own
    // copies and never input_.
    search_.setFuture(QtConcurrent::run(
        [satellites = input_.passSatellites(), site = input_.site(), from] {
            std::vector<PassRow> rows =
                FindPassesOfAll(satellites, site, from - SearchBehind, from + ListAhead + SearchBeyond);
            // Kept: passes not set by `from` that rise by from + 24 h. With from at 12:00, a pass
            // from 11:40 to 12:05 stays with its real AOS of 11:40, and one from 11:00 to 11:50
            // goes.
            std::erase_if(rows, [from](const PassRow &row) { return row.Los < from || row.Aos > from + ListAhead; });
            return rows;
        }));
}

void PassForecast::takeResult()
{
    rows_ = search_.result();
    emit updated();
    // The rows just published came from the old element sets, so a new search starts at once after
    // them.
    if (searchAgain_) {
        searchAgain_ = false;
        startSearch();
    }
}

namespace {

// Matches the selected name, turned to eight-bit text, against the pass satellites and against the
// rows; the pass taken is the first row of that satellite whose LOS is not yet past. Without both,
// the picture is a caption alone.
SkyPicture SatelliteSky(const std::vector<PassRow> &rows, const PassesInput &input, UtcSeconds now)
{
    const QString selected = input.selectedName();
    const std::string name = EightBitString(selected);
    const std::vector<NamedElements> satellites = input.passSatellites();
    const auto satellite = std::find_if(satellites.begin(), satellites.end(),
                                        [&](const NamedElements &s) { return s.Name == name; });
    const auto pass = std::find_if(rows.begin(), rows.end(),
                                   [&](const PassRow &row) { return row.Satellite == name && row.Los >= now; });
    if (satellite == satellites.end() || pass == rows.end())
        return {{}, std::nullopt, QStringLiteral("%1: no pass in the next 24 h").arg(selected)};
    SkyPicture sky;
    sky.track = PassTrack(*pass, satellite->Elements, input.site());
    // The position is worked out for `now`, apart from the track; only an elevation above 0 counts
    // as up.
    const QPointF here = SkyPositionAt(satellite->Elements, input.site(), now);
    if (here.y() > 0) {
        sky.position = here;
        sky.caption = QStringLiteral("%1%2  El %3  Az %4")
                          .arg(selected, pass->UpThroughout() ? QStringLiteral("  up all day") : QString(),
                               DegreesText(here.y(), 1), AzimuthText(here.x()));
    } else {
        // Below or on the horizon no position is set, and the caption gives the found pass's AOS
        // instead.
        sky.caption = QStringLiteral("%1  next AOS %2 UTC").arg(selected, UtcDateTimeText(pass->Aos));
    }
    return sky;
}

} // namespace

SkyPicture SelectedSatelliteSky(const std::vector<PassRow> &rows, const PassesInput &input, UtcSeconds now)
{
    // The antenna is added whatever SatelliteSky found, the no-pass caption included.
    SkyPicture sky = SatelliteSky(rows, input, now);
    const std::optional<AzEl> antenna = input.antennaDirection();
    if (antenna)
        sky.antenna = QPointF(antenna->azimuth, antenna->elevation);
    sky.caption += AntennaCaption(antenna);
    return sky;
}

QString AntennaCaption(const std::optional<AzEl> &antenna)
{
    if (!antenna)
        return {};
    return QStringLiteral("  antenna El %1 Az %2").arg(DegreesText(antenna->elevation, 1), AzimuthText(antenna->azimuth));
}

QPointF SkyPositionAt(const OrbitalElements &elements, const StationSite &site, UtcSeconds t)
{
    TrackState state;
    TrackingCycle(elements, site, CycleTimeAt(t), state);
    return {state.SatAzimuth, state.SatElevation};
}

QList<QPointF> PassTrack(const Pass &pass, const OrbitalElements &elements, const StationSite &site)
{
    QList<QPointF> track;
    // The step grows for long passes to keep the track near MaxTrackPoints points: a 3-hour pass,
    // 10800 s, gets 10800 / 360 = 30 s steps, while a 40-minute pass stays at 10 s because 2400 /
    // 360 = 6.
    const UtcSeconds step = std::max(TrackStep, (pass.Los - pass.Aos) / MaxTrackPoints);
    // The loop stops short of LOS, and LOS is added on its own, so the last point is the real LOS
    // even when the step does not divide the pass; a pass with AOS equal to LOS gives one point.
    for (UtcSeconds t = pass.Aos; t < pass.Los; t += step)
        track << SkyPositionAt(elements, site, t);
    track << SkyPositionAt(elements, site, pass.Los);
    return track;
}

QString PassDurationText(UtcSeconds seconds)
{
    // Pads to two digits with zeros: 5 gives "05".
    const auto two = [](UtcSeconds n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Example: 754 s gives "12:34"; 3725 s gives "1:02:05".
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60), two(seconds % 60));
}

