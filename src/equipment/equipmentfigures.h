#pragma once

#include "track/skydirection.h"

#include <QtGlobal>

#include <optional>

// The antenna rotator's figures as they stand, for those that chart them.
struct RotatorFigures {
    bool answering = false;               // its daemon answered on this connection
    std::optional<AzEl> antenna;          // where it looks as read back, on the sky
    std::optional<AzEl> target;           // where it was last sent, on the sky
    std::optional<double> pointingError;  // degrees between the position read back and the one commanded
    int errors = 0;                       // errors its daemon returned since start-up
};

// One radio's figures: the receiver's, or the transmitter's for the uplink.
struct RadioFigures {
    bool uplink = false;
    bool answering = false;
    std::optional<qint64> dialHz;       // as read back
    std::optional<double> dopplerHz;    // the shift tuned for now, while the satellite is up
    int errors = 0;
};
