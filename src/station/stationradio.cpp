/*
 * Drives the antenna rotator and the radio after the station's selected satellite. start() creates
 * a control only for equipment the Hamlib settings configure, and follow() hands each control the
 * selected name and elements, reading radio.ini afresh for the radio's plan. checkElements()
 * follows again when the elements change under the same name. close() and the status methods pass
 * through to whichever controls exist.
 */
#include "station/stationradio.h"

#include "station/antennacontrol.h"
#include "station/radiocontrol.h"
#include "station/radiofile.h"
#include "station/equipmentview.h"
#include "hamlib/riglink.h"
#include "hamlib/rotatorlink.h"
#include "common/files.h"

#include <QDir>

StationRadio::StationRadio(const EquipmentView &view, const Clock &clock, QObject *parent)
    : QObject(parent), view_(view), clock_(clock)
{
}

void StationRadio::checkElements()
{
    // A newly selected name does not trigger a follow here; only changed elements for the name
    // already followed do.
    if (view_.selectedName() == followed_ && !(view_.selectedElements() == followedElements_))
        follow();
}

StationRadio::~StationRadio() = default;

void StationRadio::start(const HamlibSettings &settings)
{
    // The rotator is controlled only when it has an address, the radio only when a receiver is
    // set; each gets the site before it starts.
    if (settings.rotator.address) {
        antenna_ = std::make_unique<AntennaControl>(clock_, settings.rotator);
        connect(antenna_.get(), &AntennaControl::notice, this, &StationRadio::notice);
        connect(antenna_.get(), &AntennaControl::changed, this, &StationRadio::changed);
        antenna_->setSite(view_.site());
        antenna_->start();
    }
    if (settings.rig.receiver) {
        radio_ = std::make_unique<RadioControl>(clock_, settings.rig);
        connect(radio_.get(), &RadioControl::notice, this, &StationRadio::notice);
        connect(radio_.get(), &RadioControl::changed, this, &StationRadio::changed);
        radio_->setSite(view_.site());
        radio_->start();
    }
    // Without any equipment nothing is followed and followed_ stays empty.
    if (antenna_ || radio_)
        follow();
}

QString StationRadio::radioFilePath() const
{
    return QDir(view_.stationDir()).filePath(QStringLiteral("radio.ini"));
}

void StationRadio::follow()
{
    // While a selection runs nothing is followed, and followed_ keeps the satellite of before.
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
    // Each failure only raises a notice: the radio is still told to follow, with no plan, which
    // the notices call leaving the radio as it is.
    const std::optional<RadioLine> line = file.ok() ? FindRadioLine(file.bytes, followed_) : std::nullopt;
    if (!file.ok())
        emit notice(QStringLiteral("radio.ini not read: %1; the radio is left as it is").arg(file.error));
    else if (!line)
        emit notice(QStringLiteral("radio.ini has no line for %1: the radio is left as it is").arg(followed_));
    else if (!line->plan)
        emit notice(QStringLiteral("radio.ini line %1: %2: the radio is left as it is").arg(line->number).arg(line->problem));
    radio_->follow(followed_, followedElements_, line ? line->plan : std::nullopt);
}

void StationRadio::close()
{
    if (antenna_)
        antenna_->close();
    if (radio_)
        radio_->close();
}

QString StationRadio::rotatorLine() const
{
    return antenna_ ? antenna_->statusLine() : QString();
}

QString StationRadio::radioLine() const
{
    return radio_ ? radio_->statusLine() : QString();
}

QString StationRadio::uplinkLine() const
{
    return radio_ ? radio_->statusLine(true) : QString();
}

QList<StationRadio::Device> StationRadio::devices() const
{
    QList<Device> out;
    // Devices come in a fixed order: rotator, radio, uplink radio, each only when it exists; the
    // uplink needs the radio to have a transmitter.
    if (antenna_)
        out.append({QStringLiteral("Rotator"), antenna_->link().isAnswering(), rotatorLine()});
    if (radio_)
        out.append({QStringLiteral("Radio"), radio_->receiver().isAnswering(), radioLine()});
    if (radio_ && radio_->transmitter())
        out.append({QStringLiteral("Uplink radio"), radio_->transmitter()->isAnswering(), uplinkLine()});
    return out;
}

QStringList StationRadio::lines() const
{
    QStringList out;
    // The lines keep the order of devices().
    for (const Device &device : devices())
        out.append(device.line);
    return out;
}

std::optional<AzEl> StationRadio::antennaDirection() const
{
    // Nothing when no rotator is controlled; otherwise what the rotator control reports.
    return antenna_ ? antenna_->lookingAt() : std::nullopt;
}
