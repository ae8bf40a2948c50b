#pragma once

#include "sampleelements.h"
#include "timeutil/clock.h"
#include "httptestserver.h"
#include "station/station.h"
#include "kiss/kisslink.h"
#include "upload/uploadpipeline.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <memory>

// A station in a temporary directory, with a real KISS server standing in for the soundmodem, a
// real HTTP server for the telemetry server and a clock that stands at 2022-09-19 12:34:56.789 UTC.
class StationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kissServer.listen(QHostAddress::LocalHost));
        QObject::connect(&kissServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = kissServer.nextPendingConnection())
                peers.append(peer);
        });
    }

    void TearDown() override { station.reset(); }

    quint16 kissPort() const { return kissServer.serverPort(); }

    // conf.ini lines for this station's KISS server and call sign, plus `extra`.
    void writeConf(const QByteArray &extra = {})
    {
        dir.write(QStringLiteral("conf.ini"),
                  "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
                      + "\r\nMYCALL = N0CALL\r\nQTH_LAT = 52,52\r\nQTH_LONG = 13,40\r\n" + extra);
    }

    void start(StationOptions options = {})
    {
        options.stationDir = dir.path();
        station = std::make_unique<Station>(stationClock ? *stationClock : clock, options);
        QObject::connect(station.get(), &Station::eventLogAdded,
                         [this](const QString &entry) { eventLog.append(entry); });
        bool finished = false;
        QObject::connect(station.get(), &Station::startUpFinished, [&finished] { finished = true; });
        ASSERT_TRUE(station->startUp());
        ASSERT_TRUE(WaitFor([&] { return finished; }));
    }

    bool waitConnected()
    {
        return WaitFor([this] { return !peers.isEmpty() && station->link().state() == KissState::Connected; });
    }

    void sendKiss(const QByteArray &bytes)
    {
        peers.last()->write(bytes);
        peers.last()->flush();
    }

    bool eventLogHas(const QString &entry) const { return eventLog.contains(entry); }

    TempStation dir;
    ManualClock clock{QDateTime(QDate(2022, 9, 19), QTime(12, 34, 56, 789), QTimeZone::utc())};
    const Clock *stationClock = nullptr; // the station reads `clock` unless a test sets another
    QTcpServer kissServer;
    QList<QTcpSocket *> peers;
    HttpTestServer http;
    QStringList eventLog; // in the order added, oldest first
    std::unique_ptr<Station> station;
};

// Two low-orbit satellites of the sample day.
inline const QByteArray FuncubeAndBsusat = FuncubeElementSet +
    "BSUSAT\r\n"
    "1 43666U 18099BM  22262.50000000  .00001000  00000+0  90000-4 0  9994\r\n"
    "2 43666  97.7000 300.0000 0010000 100.0000 260.0000 14.95000000200004\r\n";

// A KISS data frame (port 0) around the given bytes, e.g. the three of the example body.
inline QByteArray FrameOf(const QByteArray &payloadHex)
{
    return QByteArray::fromHex("C000" + payloadHex + "C0");
}

// The 20-byte frame from N0CALL-1 to CQ with one data byte "A".
inline const QByteArray SampleFrame =
    QByteArray::fromHex("C00086A24040404060" "9C60868298986303F041C0");
