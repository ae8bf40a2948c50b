#pragma once

#include "equipment/equipmentfigures.h"
#include "equipment/hamlibsettings.h"
#include "track/elements.h"
#include "track/skydirection.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AntennaControl;
class Clock;
class EquipmentView;
class RadioControl;

// The antenna rotator and the radio of the station: they follow the satellite the station tracks
// (the operator's choice, or the one pass following chose) through the narrow view it is handed,
// with its frequencies from radio.ini, read again at each selection. Off unless ROTATOR or RIG is
// set; then the window, the status line and the debug report show a line for each.
class StationEquipment : public QObject {
    Q_OBJECT

public:
    StationEquipment(const EquipmentView &view, const Clock &clock, QObject *parent = nullptr);
    ~StationEquipment() override;

    // At the end of start-up, with conf.ini's settings.
    void start(const HamlibSettings &settings);
    // Closing: the park position (when set) and "q" go to the daemons at once; nothing waits for
    // them, so a daemon that is gone or hangs cannot hold the exit up.
    void close();

    // One line each for what is switched on: the rotator, the radio, the uplink radio.
    QString rotatorLine() const;
    QString radioLine() const;
    QString uplinkLine() const;
    QStringList lines() const;
    // The same, each with its name and whether its daemon answers.
    struct Device {
        QString name;
        bool answering = false;
        QString line;
        QString condition; // its daemon link's: "connected", "connection refused, again in 4 s", ...
    };
    QList<Device> devices() const;
    // Where the antenna looks as its rotator reports it, on the sky.
    std::optional<AzEl> antennaDirection() const;
    // The figures of what is switched on: the rotator; the radio, then the uplink radio.
    std::optional<RotatorFigures> rotatorFigures() const;
    QList<RadioFigures> radioFigures() const;

    // The rotator taken by hand (stopped or parked), until it follows again.
    bool antennaByHand() const;

    // radio.ini beside sat_app.ini.
    QString radioFilePath() const;

    AntennaControl *antenna() { return antenna_.get(); }
    RadioControl *radio() { return radio_.get(); }

public slots:
    // A selection has finished: follow the satellite it chose.
    void follow();
    // A tracking second has run: new element sets read while running change the elements without
    // a selection.
    void checkElements();
    // The rotator by hand: stop it where it is, park it, or let it follow the satellite again.
    void stopAntenna();
    void parkAntenna();
    void antennaFollowsAgain();

signals:
    void notice(const QString &line);  // for the event log
    void changed();

private:
    const EquipmentView &view_;
    const Clock &clock_;
    std::unique_ptr<AntennaControl> antenna_;
    std::unique_ptr<RadioControl> radio_;
    QString followed_;
    OrbitalElements followedElements_;
};
