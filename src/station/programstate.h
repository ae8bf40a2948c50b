#pragma once

#include "station/displaymodel.h"
#include "station/operatorswitches.h"
#include "station/stationconfig.h"
#include "track/elements.h"
#include "track/trackingcycle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The station's settings as in use: conf.ini's values once start-up applied them, with relative
// paths resolved. The KISS remote lives in the KissLink and the server URLs in the UploadPipeline.
struct SettingsInUse {
    QString FilePath;              // log root, always ending with one separator
    QString TleFilePath;
    QString MyCall;
    QString QthLatText;
    QString QthLongText;
    double QthLat = 0;
    double QthLong = 0;
    QString QthLatProblem;         // why QthLat is not the position; empty when it is
    QString QthLongProblem;
    double QthHeight = 0;          // kilometres
    TrackModel OrbitModel = TrackModel::Plan13;
    QString ConfPath;
    QString SatAppPath;
    QString StationDir;
};

// The satellites to choose from and the one chosen. The window's list mirrors it.
struct SatelliteList {
    QStringList names; // as the element-set file lists them, in its order
    QString selected;  // the name last asked for
};

struct SelectedSatellite {
    QString SatName; // element-set name without blanks
    QString NoradId;
    QStringList SatAppFields;
    OrbitalElements CurrentElements{};
};

// The one set of working data of the program, owned by Station.
struct ProgramState {
    SettingsFromFile confFile; // conf.ini as read at start
    SettingsInUse config;
    OperatorSwitches switches;
    qint64 RxPackets = 0; // frames since start-up or CLR

    SatelliteList satellites;
    SelectedSatellite satellite;
    ElementTable elementTable;
    TrackState track{};
    std::optional<double> elementAgeDays;  // as of the last tracking second

    // What the displays keep of the frames received (FrameIntake writes them).
    QString SourceCall;    // AX.25 addresses of the last frame whose header was decoded
    QString DestCall;
    QString KissLogPath;   // the log file of the latest frame's day
    qsizetype LastRxSize = 0;
    QString LastRxTime;    // "HH:nn:ss" of the latest frame, the chart's label
    qint64 Packets = 0;    // never reset
    qint64 TotalBytes = 0; // never reset
    qint64 FramesLogged = 0;   // records written to the KISS log; never reset
    qint64 FramesHeldBack = 0; // frames held back while the satellite was down; never reset

    ChartData Chart;
};
