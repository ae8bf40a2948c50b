#pragma once

#include "equipment/equipmentfigures.h"
#include "equipment/hamlibsettings.h"
#include "equipment/radiofile.h"
#include "track/elements.h"
#include "track/lookangles.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class Clock;
class RigLink;

// Tunes the radio for the satellite the station tracks, through rigctld: the mode and passband at
// the selection and at each AOS, and during the pass the downlink dial corrected for the Doppler
// shift (an uplink on a second radio likewise), sent when it moved by the step, at most once a
// period, each for the middle of the period it will stand for. A converter between the antenna
// and a radio (RIG_LO_DOWN, RIG_LO_UP) moves its dial by the oscillator. Between passes the dial
// waits at the next pass's first value. A turn of the dial by the operator is kept as an offset,
// unless switched off.
class RadioControl : public QObject {
    Q_OBJECT

public:
    RadioControl(const Clock &clock, const RigSettings &settings, QObject *parent = nullptr);
    ~RadioControl() override;

    void setSite(const StationSite &site);
    // The satellite to tune for and its line of radio.ini (none: the radio is left alone).
    void follow(const QString &name, const OrbitalElements &elements, const std::optional<RadioPlan> &plan);
    void start();
    // Closing: "q" to each daemon; `closed` follows once all have it or could not take it.
    void close();

    RigLink &receiver();
    RigLink *transmitter();  // null without RIG_TX
    qint64 dialOffset(bool uplink = false) const;
    QString statusLine(bool uplink = false) const;
    // Nothing for an uplink without RIG_TX.
    std::optional<RadioFigures> figures(bool uplink = false) const;

signals:
    void notice(const QString &line);
    void changed();
    void closed();

private:
    struct Dial;

    void tick();
    void tuneFromScratch();
    void tune(Dial &dial, double now, bool force);
    qint64 dialAt(const Dial &dial, double time) const;
    double dopplerAt(const Dial &dial, double time) const;
    std::optional<double> dopplerNow(const Dial &dial) const;
    double dialMoment(double now) const;
    void findNextAos(double now);
    void setModeOf(Dial &dial);
    void takeReading(Dial &dial, qint64 hz);
    double utcNow() const;

    const Clock &clock_;
    RigSettings settings_;
    std::unique_ptr<Dial> down_;
    std::unique_ptr<Dial> up_;
    QTimer timer_;
    StationSite site_;
    QString name_;
    OrbitalElements elements_;
    bool above_ = false;  // the satellite was above the horizon at the last check
    std::optional<double> nextAos_;  // below it: when it rises next (within a day)
    int open_ = 0;        // links still closing
};
