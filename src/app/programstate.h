#pragma once

#include "app/displaymodel.h"
#include "track/elements.h"
#include "track/trackingcycle.h"
#include "upload/uploadqueue.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The station as conf.ini describes it.
struct StationConfig {
    QString FilePath;              // log root, always ending with one separator
    QString ServerUrl;
    QString TcpServer;
    std::optional<double> TcpPort; // unset until conf.ini or a selection gives one
    QString TleFilePath;
    QString MyCall;
    QString QthLatText;
    QString QthLongText;
    double QthLat = 0;
    double QthLong = 0;
    double QthHeight = 0;          // kilometres
    QString ConfPath;
    QString SatAppPath;
    QMap<QString, QString> ReportUrls;
};

// The four counters that CLR resets.
struct RunCounters {
    qint64 RxPackets = 0;
    qint64 HttpPosts = 0;
    qint64 HttpPostOk = 0;
    qint64 HttpPostFail = 0;
};

struct SelectedSatellite {
    QString SatName; // element-set name without blanks
    QString NoradId;
    QStringList SatAppFields;
    OrbitalElements CurrentElements{};
};

// Slot n holds the UTC time "HH:nn:ss" of the arrival that made RxPackets equal n. Past the last
// slot the time of the latest arrival is still kept, so the chart label stays right.
class RxTimesTable {
public:
    static constexpr qint64 Slots = 100000;
    void record(qint64 slot, const QString &time);
    // The text of a slot from 1; the latest time for slots past the table; empty otherwise.
    QString at(qint64 slot) const;

private:
    std::vector<QString> slots_;
    QString latest_;
};

// The one set of working data of the program, owned by Station.
struct ProgramState {
    StationConfig config;
    RunCounters counters;

    QString RequestBody;
    UploadQueue uploadQueue;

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

    RxTimesTable RxTimes;
    ChartData Chart;
    QString LastConnText;
};
