#pragma once

#include "hamlib/daemonlink.h"

#include <optional>

// The link to rigctld: the mode and passband ("M"), the dial frequency in whole Hz ("F"), and the
// dial as the radio reports it ("f"), read every poll interval and after every change, so that a
// turn of the dial by the operator shows. Which frequency to set is the station's decision.
class RigLink : public DaemonLink {
    Q_OBJECT

public:
    static constexpr qint64 LowestHz = 1000;
    static constexpr qint64 HighestHz = 300'000'000'000;
    static constexpr qint64 WidestPassbandHz = 1'000'000;

    // `what` names the radio in the event log ("Radio", "Uplink radio").
    explicit RigLink(const QString &what, QObject *parent = nullptr);

    // A mode name as Hamlib spells it (letters, digits, "-"; "FM", "USB", "PKTUSB") and a passband
    // in Hz (0: the radio's default), sent even when it was sent before. False, and nothing sent,
    // for anything else.
    bool setMode(const QString &mode, qint64 passbandHz);
    // False, and nothing sent, outside LowestHz..HighestHz.
    bool setFrequency(qint64 hz);

    std::optional<qint64> commandedFrequency() const { return commanded_; }  // the last one taken
    bool frequencyPending() const { return isPending("F"); }
    std::optional<qint64> frequency() const { return frequency_; }           // the last one read back

    // Closing: "q" goes out; `closed` follows.
    void close();

    static bool IsModeName(const QString &mode);

signals:
    void frequencyRead(qint64 hz);

private:
    void takeReading(const DaemonReply &reply) override;

    std::optional<qint64> commanded_;
    std::optional<qint64> frequency_;
};
