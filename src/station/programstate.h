#pragma once

#include "station/displaymodel.h"
#include "station/operatorswitches.h"
#include "track/elements.h"
#include "track/trackingcycle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    QString ConfPath;
    QString SatAppPath;
};

struct SelectedSatellite {
    QString SatName; // element-set name without blanks
    QString NoradId;
    QStringList SatAppFields;
    OrbitalElements CurrentElements{};
};

// The one set of working data of the program, owned by Station.
struct ProgramState {
    SettingsInUse config;
    OperatorSwitches switches;
    qint64 RxPackets = 0; // frames since start-up or CLR

    QString RequestBody;

    SelectedSatellite satellite;
    ElementTable elementTable;
    TrackState track{};
    double AttitudeLon = 0;
    double AttitudeLat = 0;

    // The current arrival.
    QByteArray RxData;
    QByteArray KissFrame;
    QString FrameHex;
    QString SourceCall;
    QString DestCall;
    QString KissLogPath;
    qint64 Packets = 0;    // never reset
    qint64 TotalBytes = 0; // never reset
    qint64 FramesLogged = 0; // records written to the KISS log; never reset

    QString LastRxTime; // "HH:nn:ss" of the latest arrival, the chart's label
    ChartData Chart;
};
