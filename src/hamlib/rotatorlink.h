#pragma once

#include "hamlib/daemonlink.h"
#include "track/skydirection.h"

#include <optional>

// What the rotator can reach as its daemon says ("\dump_state"), degrees.
struct RotatorReach {
    double azMin = 0;
    double azMax = 360;
    double elMin = 0;
    double elMax = 90;
    bool operator==(const RotatorReach &) const = default;
};

// The link to rotctld: what the rotator can reach, asked on every connection before anything else
// ("\dump_state"), the position the station commands ("P az el") or a stop ("S"), and the
// position the rotator reports ("p"), read every poll interval and after every move. Where to
// point is the station's decision; the link only speaks.
class RotatorLink : public DaemonLink {
    Q_OBJECT

public:
    explicit RotatorLink(QObject *parent = nullptr);

    // Sent when the daemon is ready (a later position replaces one not sent yet). False, and
    // nothing sent, for a position that is not a finite number.
    bool point(const AzEl &position);
    std::optional<AzEl> commanded() const { return commanded_; }  // the last one the daemon took
    std::optional<AzEl> position() const { return position_; }    // the last one read back
    // Stops the rotator where it is; the next point() sets it going again.
    void halt();
    // As the daemon said on this connection; nothing before it answered or when it did not say.
    std::optional<RotatorReach> reach() const { return reach_; }

    // Closing: the park position (when given) and "q" go out; `closed` follows.
    void close(const std::optional<AzEl> &park);

signals:
    void positionRead(const AzEl &position);
    // The daemon answered "\dump_state" on a new connection (reach() may be empty); the
    // positions wanted go out after this.
    void reachRead();

private:
    void takeReading(const DaemonReply &reply) override;
    void takeGreeting(const DaemonReply &reply) override;

    std::optional<AzEl> commanded_;
    std::optional<AzEl> position_;
    std::optional<RotatorReach> reach_;
};
