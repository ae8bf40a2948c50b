#pragma once

#include "station/framesheld.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

class StationView;

// What the periodic headless status line reports.
struct StationFigures {
    qint64 received = 0;
    qint64 logged = 0;
    qint64 queued = 0;    // in memory and on disk
    qint64 dropped = 0;   // requests dropped for want of room; named only when there are some
    qint64 uploaded = 0;  // accepted, all endpoints together, since start-up
    QList<std::pair<QString, qint64>> uploadedTo; // per endpoint (its host); named when there are several
    bool uploadsOff = false; // "allow data transfer" is off: nothing is forwarded
    qint64 refusedKept = 0;  // named only when there are some
    FramesHeld held;         // causes named only when they counted
    QString satellite;
    std::optional<double> elevation; // none when the track is not computed
    QString nextPass;  // "NAME at TIME UTC", empty when none is known
    QStringList devices; // the antenna rotator's and the radio's lines, each on a line of its own
    QString health;      // "OK", or what is wrong (StationHealth::text)
};

QString StatusLineText(const StationFigures &figures);

// The figures as the station's view has them now; the next pass is left to the caller.
StationFigures FiguresOf(const StationView &view);
