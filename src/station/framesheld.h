#pragma once

#include <QString>

// Frames that went less far than a frame can, by cause: held back (shown, not logged) or logged and
// not forwarded. Counted since start-up.
struct FramesHeld {
    qint64 noSatellite = 0;  // held back: no satellite to judge the horizon by
    qint64 belowHorizon = 0; // held back: the satellite was below the horizon
    qint64 uploadsOff = 0;   // logged, not forwarded: "allow data transfer" was off
    qint64 noServer = 0;     // logged, not forwarded: no SERVER
    qint64 noNorad = 0;      // logged, not forwarded: the satellite has no NORAD number

    qint64 heldBack() const { return noSatellite + belowHorizon; }
    qint64 notForwarded() const { return uploadsOff + noServer + noNorad; }
};

// "held back: 3 no satellite, 2 below the horizon; not forwarded: 4 uploads off", naming only the
// causes that counted; empty when none did.
QString FramesHeldText(const FramesHeld &held);
