#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class StationView;

// What the periodic headless status line reports.
struct StationFigures {
    qint64 received = 0;
    qint64 logged = 0;
    qint64 queued = 0;    // in memory and on disk
    qint64 dropped = 0;   // requests dropped for want of room; named only when there are some
    qint64 uploaded = 0;
    bool uploadsOff = false; // "allow data transfer" is off: nothing is forwarded
    QString satellite;
    std::optional<double> elevation; // none when the track is not computed
    QString nextPass;  // "NAME at TIME UTC", empty when none is known
    QStringList devices; // the antenna rotator's and the radio's lines, each on a line of its own
};

QString StatusLineText(const StationFigures &figures);

// The figures as the station's view has them now; the next pass is left to the caller.
StationFigures FiguresOf(const StationView &view);
