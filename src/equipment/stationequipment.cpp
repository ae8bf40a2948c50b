/*
 * Keeps the rotator and radio following the satellite selected in the view. start creates each
 * control only when its settings give an address or a receiver, and follow then passes both the
 * selection. For the radio, follow reads radio.ini afresh and passes the matching line's plan, or
 * nothing, in which case the radio is left alone. The other methods gather status lines and
 * figures from whichever devices exist, with empty results for a missing one, and pass hand
 * commands on to the antenna.
 */
#include "equipment/stationequipment.h"

#include "equipment/antennacontrol.h"
#include "equipment/radiocontrol.h"
#include "equipment/radiofile.h"
#include "equipment/equipmentview.h"
#include "hamlib/riglink.h"
#include "hamlib/rotatorlink.h"
#include "common/files.h"

#include <QDir>

StationEquipment::StationEquipment(const EquipmentView &view, const Clock &clock, QObject *parent)
    : QObject(parent), view_(view), clock_(clock)
{
}

void StationEquipment::checkElements()
{
    // Only a changed element set for the satellite already followed is taken up here; a different
    // selection is not followed by this check.
    if (view_.selectedName() == followed_ && !(view_.selectedElements() == followedElements_))
        follow();
}

StationEquipment::~StationEquipment() = default;

void StationEquipment::start(const HamlibSettings &settings)
{
    if (settings.rotator.address) {
        antenna_ = std::make_unique<AntennaControl>(clock_, settings.rotator);
        connect(antenna_.get(), &AntennaControl::notice, this, &StationEquipment::notice);
        connect(antenna_.get(), &AntennaControl::changed, this, &StationEquipment::changed);
        // The site is set before start because the radio's first tuning computes the satellite's
        // view from it. Before follow gives elements, a mean motion of 0 keeps that first tuning
        // from doing anything.
        antenna_->setSite(view_.site());
        antenna_->start();
    }
    if (settings.rig.receiver) {
        radio_ = std::make_unique<RadioControl>(clock_, settings.rig);
        connect(radio_.get(), &RadioControl::notice, this, &StationEquipment::notice);
        connect(radio_.get(), &RadioControl::changed, this, &StationEquipment::changed);
        radio_->setSite(view_.site());
        radio_->start();
    }
    // With neither device there is nothing to follow.
    if (antenna_ || radio_)
        follow();
}

QString StationEquipment::radioFilePath() const
{
    return QDir(view_.stationDir()).filePath(QStringLiteral("radio.ini"));
}

void StationEquipment::follow()
{
    // While the view is still selecting nothing changes, and followed_ keeps the previous name.
    if (view_.isSelecting())
        return;
    followed_ = view_.selectedName();
    followedElements_ = view_.selectedElements();
    if (antenna_)
        antenna_->follow(followed_, followedElements_);
    if (!radio_)
        return;
    // radio.ini is read at each selection, as sat_app.ini is.
    const FileRead file = ReadWholeFile(radioFilePath());
    // An unreadable file, no matching line and an unusable line each give a notice and lead to no
    // plan. The antenna has already been told either way.
    const std::optional<RadioLine> line = file.ok() ? FindRadioLine(file.bytes, followed_) : std::nullopt;
    if (!file.ok())
        emit notice(QStringLiteral("radio.ini not read: %1; the radio is left as it is").arg(file.error));
    else if (!line)
        emit notice(QStringLiteral("radio.ini has no line for %1: the radio is left as it is").arg(followed_));
    else if (!line->plan)
        emit notice(QStringLiteral("radio.ini line %1: %2: the radio is left as it is").arg(line->number).arg(line->problem));
    // With no plan, the radio's follow clears each dial's frequency, so it is not tuned.
    radio_->follow(followed_, followedElements_, line ? line->plan : std::nullopt);
}

void StationEquipment::close()
{
    if (antenna_)
        antenna_->close();
    if (radio_)
        radio_->close();
}

QString StationEquipment::rotatorLine() const
{
    return antenna_ ? antenna_->statusLine() : QString();
}

QString StationEquipment::radioLine() const
{
    return radio_ ? radio_->statusLine() : QString();
}

QString StationEquipment::uplinkLine() const
{
    return radio_ ? radio_->statusLine(true) : QString();
}

QList<StationEquipment::Device> StationEquipment::devices() const
{
    QList<Device> out;
    // Devices come in a fixed order (rotator, radio, uplink radio), and lines() keeps that order.
    if (antenna_)
        out.append({QStringLiteral("Rotator"), antenna_->link().isAnswering(), rotatorLine(),
                    antenna_->link().conditionText()});
    if (radio_)
        out.append({QStringLiteral("Radio"), radio_->receiver().isAnswering(), radioLine(),
                    radio_->receiver().conditionText()});
    if (radio_ && radio_->transmitter())
        out.append({QStringLiteral("Uplink radio"), radio_->transmitter()->isAnswering(),
                    uplinkLine(), radio_->transmitter()->conditionText()});
    return out;
}

QStringList StationEquipment::lines() const
{
    QStringList out;
    for (const Device &device : devices())
        out.append(device.line);
    return out;
}

std::optional<AzEl> StationEquipment::antennaDirection() const
{
    return antenna_ ? antenna_->lookingAt() : std::nullopt;
}

std::optional<RotatorFigures> StationEquipment::rotatorFigures() const
{
    return antenna_ ? std::optional<RotatorFigures>(antenna_->figures()) : std::nullopt;
}

QList<RadioFigures> StationEquipment::radioFigures() const
{
    QList<RadioFigures> out;
    // The downlink comes first; figures(true) gives nothing without a transmitter, so the list
    // holds zero, one or two entries.
    for (const bool uplink : {false, true})
        if (const std::optional<RadioFigures> figures = radio_ ? radio_->figures(uplink) : std::nullopt)
            out.append(*figures);
    return out;
}

bool StationEquipment::antennaByHand() const
{
    // Any hand mode other than Following counts as by hand.
    return antenna_ && antenna_->hand() != AntennaControl::Hand::Following;
}

void StationEquipment::stopAntenna()
{
    if (antenna_)
        antenna_->halt();
}

void StationEquipment::parkAntenna()
{
    if (antenna_)
        antenna_->park();
}

void StationEquipment::antennaFollowsAgain()
{
    if (antenna_)
        antenna_->followAgain();
}
