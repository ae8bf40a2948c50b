#pragma once

#include "hamlib/daemonlink.h"
#include "track/skydirection.h"

#include <optional>

// The link to rotctld: the position the station commands ("P az el") and the position the rotator
// reports ("p"), read every poll interval and after every move. Where to point is the station's
// decision; the link only speaks.
class RotatorLink : public DaemonLink {
    Q_OBJECT

public:
    explicit RotatorLink(QObject *parent = nullptr);

    // Sent when the daemon is ready (a later position replaces one not sent yet). False, and
    // nothing sent, for a position that is not a finite number.
    bool point(const AzEl &position);
    std::optional<AzEl> commanded() const { return commanded_; }  // the last one the daemon took
    std::optional<AzEl> position() const { return position_; }    // the last one read back

    // Closing: the park position (when given) and "q" go out; `closed` follows.
    void close(const std::optional<AzEl> &park);

signals:
    void positionRead(const AzEl &position);

private:
    void takeReading(const DaemonReply &reply) override;

    std::optional<AzEl> commanded_;
    std::optional<AzEl> position_;
};
