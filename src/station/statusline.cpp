/*
 * Builds the station's status text. FiguresOf gathers the figures from a StationView, and
 * StatusLineText formats them as one line followed by one indented line per device.
 */
#include "station/statusline.h"

#include "station/health.h"
#include "station/stationview.h"

#include "common/displaytext.h"

namespace {

// "9", or "9 in total (server.example 7, team.example 2)" when several endpoints took them.
QString UploadedText(const StationFigures &f)
{
    // With fewer than two endpoints only the total is shown; from two on, each endpoint's host and
    // accepted count follow in listed order.
    if (f.uploadedTo.size() < 2)
        return QString::number(f.uploaded);
    QStringList each;
    for (const auto &[endpoint, accepted] : f.uploadedTo)
        each.append(endpoint + u' ' + QString::number(accepted));
    return QStringLiteral("%1 in total (%2)").arg(QString::number(f.uploaded), each.join(QStringLiteral(", ")));
}

} // namespace

QString StatusLineText(const StationFigures &f)
{
    // An en dash stands for an elevation that was not computed.
    const QString elevation = f.elevation ? DegreesText(*f.elevation) : QStringLiteral("\u2013");
    // The tail is built in order: dropped, refused and kept, uploads off, then held frames in
    // parentheses, each only when it has something to show; 2 dropped with uploads off gives ",
    // dropped 2, uploads off".
    QString tail = f.dropped > 0 ? QStringLiteral(", dropped %1").arg(f.dropped) : QString();
    if (f.refusedKept > 0)
        tail += QStringLiteral(", refused %1 (kept)").arg(f.refusedKept);
    if (f.uploadsOff)
        tail += QStringLiteral(", uploads off");
    const QString held = FramesHeldText(f.held);
    if (!held.isEmpty())
        tail += QStringLiteral(" (") + held + u')';
    // An empty health text reads as OK, an empty satellite name as "no satellite".
    QString line = QStringLiteral("health: %1; status: frames received %2, logged %3, queued %4, uploaded %5%6; %7 at %8")
                       .arg(f.health.isEmpty() ? QStringLiteral("OK") : f.health, QString::number(f.received),
                            QString::number(f.logged), QString::number(f.queued), UploadedText(f), tail,
                            f.satellite.isEmpty() ? QStringLiteral("no satellite") : f.satellite, elevation);
    line += QStringLiteral("; next pass ") + (f.nextPass.isEmpty() ? QStringLiteral("unknown") : f.nextPass);
    for (const QString &device : f.devices)
        line += QStringLiteral("\n  ") + device;
    return line;
}

StationFigures FiguresOf(const StationView &view)
{
    const StationCounters counters = view.counters();
    StationFigures f;
    f.received = counters.received;
    f.logged = counters.logged;
    f.queued = counters.queued;
    for (const EndpointStatus &endpoint : view.uploadEndpoints()) {
        // The uploaded total sums accepted requests over every endpoint, each endpoint named by
        // its host.
        f.uploaded += endpoint.accepted;
        f.uploadedTo.append({EndpointHostName(endpoint.url), endpoint.accepted});
    }
    f.dropped = counters.uploads.dropped;
    f.refusedKept = counters.refusedKept;
    f.held = counters.held;
    f.uploadsOff = !view.switches().uploadAllowed;
    f.satellite = view.selectedName();
    // While the track was not computed the elevation stays unknown, so the values of before are
    // not shown.
    f.elevation = view.trackComputed() ? std::optional(view.track().SatElevation) : std::nullopt;
    // Only each device's line is kept; its name and answering flag are not used here.
    for (const auto &[name, answering, line] : view.equipment())
        f.devices.append(line);
    f.health = HealthOf(view).text();
    return f;
}
