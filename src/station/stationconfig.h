#pragma once

#include "equipment/hamlibsettings.h"
#include "passes/unattendedsettings.h"
#include "track/trackmodel.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// conf.ini as read at start, after every line has been applied in file order (the last one wins):
// the station's settings, the window position and the unattended station's settings. Unset
// optionals mean the key was absent and its default stands.
struct SettingsFromFile {
    std::optional<QString> FilePath;   // always ends with one separator
    std::optional<QString> ServerUrl;
    std::optional<QString> TcpServer;
    std::optional<qint64> TcpPort;     // the nearest whole number
    std::optional<QString> TleFilePath;
    std::optional<QString> MyCall;
    std::optional<QString> QthLatText;
    double QthLat = 0;
    QString QthLatProblem = QStringLiteral("missing"); // why QthLat is not the position; empty when it is
    std::optional<QString> QthLongText;
    double QthLong = 0;
    QString QthLongProblem = QStringLiteral("missing");
    double QthHeight = 0;              // kilometres
    std::optional<bool> SoundmodemAuto; // the tick of "start soundmodem automatically"
    std::optional<int> WindowLeft;     // twips, at least 1
    std::optional<int> WindowTop;
    QMap<QString, QString> ReportUrls; // NORAD number -> URL, from REPORT_URL_<NORAD>
    std::optional<int> UploadParallel;       // posts in flight per endpoint, at least 1
    std::optional<qint64> UploadFirstPauseMs; // the first back-off after a failed post
    std::optional<double> UploadBacklogMb;    // room on disk for queued requests
    bool AllowUpload = false;          // ALLOW_UPLOAD = ON: "allow data transfer" ticked after every selection
    TrackModel OrbitModel = TrackModel::Plan13; // TRACK_MODEL: what everything that tracks computes with
    UnattendedSettings unattended;
    HamlibSettings hamlib;             // the antenna rotator and the radio

    // The lines that were not used as written, in file order, each naming its line:
    // "conf.ini line 7: unknown key QTH_LATT". Known keys are applied all the same.
    QStringList problems;
};

// A setting line of conf.ini: the text before the first "=" and after it, blanks trimmed.
struct SettingLine {
    QString key;
    QString value;
};

// Nothing for an empty line, a comment ("#" in the first column) or a line without "=".
std::optional<SettingLine> SplitSettingLine(const QByteArray &line);

// Reads conf.ini's content: the one reader of the file. Lines end at CR, CR LF or LF; "#" in the
// first column starts a comment; keys are matched exactly; numbers are read by the leading-number
// rule (a value without one reads as 0 and is named in `problems`), positions as ReadPosition
// reads them.
SettingsFromFile ReadStationConfig(const QByteArray &content);
