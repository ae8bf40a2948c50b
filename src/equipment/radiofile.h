#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// radio.ini, beside sat_app.ini: the radio's frequencies per satellite, one line each,
//
//     NAME;DOWNLINK_HZ;MODE;PASSBAND_HZ;UPLINK_HZ;UPLINK_MODE
//
// (the last two may be empty), 8-bit text with CR, LF or CR LF line ends, names matched as in
// sat_app.ini. Frequencies are whole Hz; a mode as Hamlib names it ("FM", "USB", "PKTUSB"), upper
// case or not; an empty passband is the radio's default.

struct RadioPlan {
    QString name;
    qint64 downlinkHz = 0;
    QString mode;          // empty: the mode is left as it is
    qint64 passbandHz = 0;
    std::optional<qint64> uplinkHz;
    QString uplinkMode;    // empty: the mode is left as it is

    bool operator==(const RadioPlan &) const = default;
};

// One line as read: the plan, or why it cannot be used.
struct RadioLine {
    int number = 0;  // 1 for the file's first line
    QString text;
    std::optional<RadioPlan> plan;
    QString problem;
};

QList<RadioLine> ReadRadioFile(const QByteArray &content);

// The line of `satName`: the first non-empty line whose name matches, usable or not; nothing when
// no line names it.
std::optional<RadioLine> FindRadioLine(const QByteArray &content, const QString &satName);

// For "check sat_app.ini file": lines that cannot be used and lines whose satellite is not in the
// element sets, as report lines.
QStringList CheckRadioFile(const QByteArray &content, const QStringList &listNames);
