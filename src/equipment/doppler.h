#pragma once

#include <QtGlobal>

#include <optional>

// The radio's dial for a satellite that moves: decisions as plain functions of the range rate,
// the step and the period.

constexpr double SpeedOfLightKmS = 299792.458;

// What the receiver is tuned to for a downlink sent on `hz`: lower while the satellite recedes
// (range rate in km/s, positive away from the station).
double DownlinkDial(double hz, double rangeRateKmS);
// What the transmitter sends for the satellite to hear `hz`: higher while it recedes.
double UplinkDial(double hz, double rangeRateKmS);

// Whether the dial goes to `newHz` now: nothing was sent yet, or it moved at least `stepHz` from the
// last one sent and a period passed since (less the few milliseconds a timer may fire early).
bool DialChangeDue(const std::optional<qint64> &lastSentHz, qint64 newHz, qint64 stepHz,
                   double secondsSinceLast, double periodSeconds);

// The operator's own turn of the dial, kept from then on: the dial read back differs from what was
// set by at least `stepHz` (less is the radio's own rounding). Returns the new offset.
qint64 DialOffsetAfterReading(qint64 offsetHz, const std::optional<qint64> &setHz, qint64 readHz,
                              qint64 stepHz);
