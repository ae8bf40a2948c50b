#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct SettingsFromFile;
struct SettingsInUse;

// What every upload says of the station: its call sign and its position, as a telemetry server
// takes them (a call sign of 1 to 45 characters, positions as signed decimals).
struct UploadIdentity {
    QString source;
    QString longitude;
    QString latitude;
};

constexpr int MaxCallSignLength = 45;

// The position as conf.ini gives it, its texts and why a text cannot be used included.
void TakePosition(const SettingsFromFile &settings, SettingsInUse &config);

// The identity from conf.ini's values. A position that cannot be read goes as written, so that a
// request queued with it is known for one to mend later.
UploadIdentity UploadIdentityOf(const SettingsInUse &config);

// Why a server would refuse every upload of this station, one line per setting at fault; empty
// when there is nothing to hold uploads for.
QStringList UploadIdentityProblems(const SettingsInUse &config);

// A queued body whose call sign or position a server would refuse (it was queued while conf.ini
// was at fault), with those fields taken from `identity`; nothing when it may stay as it is.
std::optional<QString> MendedBody(const QString &body, const UploadIdentity &identity);
