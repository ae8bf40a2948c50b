#include "station/statusline.h"

#include "station/stationview.h"

#include "common/displaytext.h"

QString StatusLineText(const StationFigures &f)
{
    const QString elevation = f.elevation ? DegreesText(*f.elevation) : QStringLiteral("\u2013");
    QString tail = f.dropped > 0 ? QStringLiteral(", dropped %1").arg(f.dropped) : QString();
    if (f.uploadsOff)
        tail += QStringLiteral(", uploads off");
    QString line = QStringLiteral("status: frames received %1, logged %2, queued %3, uploaded %4%5; %6 at %7")
                       .arg(f.received)
                       .arg(f.logged)
                       .arg(f.queued)
                       .arg(f.uploaded)
                       .arg(tail)
                       .arg(f.satellite.isEmpty() ? QStringLiteral("no satellite") : f.satellite,
                            elevation);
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
    f.uploaded = counters.uploads.HttpPostOk;
    f.dropped = counters.uploads.dropped;
    f.uploadsOff = !view.switches().uploadAllowed;
    f.satellite = view.selectedName();
    f.elevation = view.trackComputed() ? std::optional(view.track().SatElevation) : std::nullopt;
    for (const auto &[name, answering, line] : view.equipment())
        f.devices.append(line);
    return f;
}
