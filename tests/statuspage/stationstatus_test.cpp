// The status page on a real station: what /metrics and /status.json say is what the station counted.
#include "metricsreader.h"
#include "stationwithpage.h"
#include "samplesets.h"
#include "stationfixture.h"

#include "station/stationview.h"
#include "fakedaemon.h"
#include "passes/unattended.h"
#include "statuspage/statuspage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using StationStatusTest = StationWithPage;

TEST_F(StationStatusTest, MetricsAndJsonSayWhatTheStationCounted)
{
    // The ISS, below the horizon at the fixture's time: requests carry its NORAD number.
    dir.write(QStringLiteral("tle.txt"), QByteArray::fromStdString(IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n"));
    // Uploads go to the test's HTTP server at /submit.
    writeConf("SERVER = " + http.url(QStringLiteral("/submit")).toUtf8() + "\r\nTLEFILE = tle.txt\r\n");
    StationOptions options;
    options.satellite = QString::fromStdString(IssName);
    startWithPage(options);
    // Stays connected to KISS; counting frames needs the link up first.
    station->setKeepConnected(true);
    ASSERT_TRUE(waitConnected());

    // The satellite is below the horizon, so these are held back.
    for (int i = 0; i < 3; ++i)
        sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3; }));
    // With holding back off and uploading allowed, the next four frames each go to the server.
    station->setHoldBackBelowHorizon(false);
    station->setUploadAllowed(true);
    for (int i = 0; i < 4; ++i)
        sendKiss(SampleFrame);
    // Waits for four requests and an empty queue, so the counters are final before they are
    // compared.
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 4 && station->uploads().queued() == 0; }));

    const StationCounters counted = station->view().counters();
    const EndpointStatus server = station->view().uploadEndpoints().value(0);
    MetricsDocument metrics;
    const auto received = [&] { return metrics.value(QStringLiteral("tellwick_frames_received_total")); };
    // The page may show a snapshot up to a quarter of a second old.
    ASSERT_TRUE(WaitFor([&] {
        metrics = ReadMetrics(get("/metrics"));
        return metrics.error.isEmpty() && received() == 7 && metrics.value(QStringLiteral("tellwick_uploads_accepted_total")) == 4;
    })) << metrics.error.toStdString();
    EXPECT_EQ(received(), counted.received);
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_frames_logged_total")), counted.logged);
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_frames_held_back_total")), counted.heldBack);
    EXPECT_EQ(counted.heldBack, 3);
    // The endpoint label carries the server's URL, so the lookup picks that endpoint's sample.
    const QMap<QString, QString> endpoint{{QStringLiteral("endpoint"), server.url}};
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_uploads_accepted_total"), endpoint), server.accepted);
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_uploads_refused_total"), endpoint), server.refused);
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_uploads_retried_total"), endpoint), server.retried);
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_upload_queue_length")), counted.queued);
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_kiss_connected")), 1);
    // Exact equality holds because the fixture clock stays at the moment the frames arrived; the
    // value is seconds with the milliseconds as a fraction.
    EXPECT_EQ(metrics.value(QStringLiteral("tellwick_last_frame_timestamp_seconds")), double(clock.now().toMSecsSinceEpoch()) / 1000);
    // This process's own figures, read from the system.
    EXPECT_GT(metrics.value(QStringLiteral("process_resident_memory_bytes")).value_or(0), 1e6);
    EXPECT_GE(metrics.value(QStringLiteral("process_open_fds")).value_or(0), 3);
    EXPECT_GT(metrics.value(QStringLiteral("process_cpu_seconds_total")).value_or(0), 0);

    const QJsonObject json = QJsonDocument::fromJson(get("/status.json")).object();
    EXPECT_EQ(json["counters"]["received"].toInteger(), counted.received);
    EXPECT_EQ(json["counters"]["logged"].toInteger(), counted.logged);
    // The JSON's uploaded count is what this one endpoint accepted.
    EXPECT_EQ(json["counters"]["uploaded"].toInteger(), server.accepted);
    EXPECT_EQ(json["kiss"]["state"].toString(), QStringLiteral("Connected"));
    EXPECT_EQ(json["station"]["callSign"].toString(), QStringLiteral("N0CALL"));
    EXPECT_EQ(json["station"]["orbitModel"].toString(), QStringLiteral("PLAN13"));
    const QJsonArray frames = json["frames"].toArray();
    ASSERT_EQ(frames.size(), 7);
    EXPECT_EQ(frames[0]["source"].toString(), QStringLiteral("N0CALL-1"));
    EXPECT_EQ(frames[0]["destination"].toString(), QStringLiteral("CQ"));
    EXPECT_EQ(frames[0]["length"].toInt(), 17);
    // What follows the header (the addresses, control and protocol bytes), not the header again.
    EXPECT_EQ(frames[0]["hex"].toString(), QStringLiteral("41"));
    EXPECT_EQ(frames[0]["text"].toString(), QStringLiteral("A"));
    EXPECT_EQ(json["health"]["text"].toString(), QStringLiteral("OK"));
}

// A station with a rotator: its line is the page's equipment, with whether its daemon answers.
TEST_F(StationStatusTest, EquipmentIsTheRotatorAndTheRadio)
{
    FakeDaemon rotator;
    writeConf("ROTATOR = 127.0.0.1:" + QByteArray::number(rotator.port()) + "\r\n");
    startWithPage();
    QJsonArray equipment;
    ASSERT_TRUE(WaitFor([&] {
        equipment = QJsonDocument::fromJson(get("/status.json")).object()["equipment"].toArray();
        return equipment.size() == 1 && equipment[0].toObject()["ok"].toBool();
    })) << QJsonDocument(equipment).toJson().toStdString();
    EXPECT_EQ(equipment[0].toObject()["name"].toString(), QStringLiteral("Rotator"));
    // The line begins with the daemon's address and the position it answers with.
    EXPECT_TRUE(equipment[0].toObject()["text"].toString().startsWith("Rotator 127.0.0.1:" + QString::number(rotator.port()) + ": az 10.0 el 20.0"));
}

// TRACK_MODEL = SGP4: the station tracks with SGP4 and the page and /status.json say so.
TEST_F(StationStatusTest, NamesTheOrbitModel)
{
    // The value is given in lower case and must still select SGP4.
    writeConf("TRACK_MODEL = sgp4\r\n");
    startWithPage();
    EXPECT_EQ(station->view().site().Model, TrackModel::Sgp4);
    const QJsonObject json = QJsonDocument::fromJson(get("/status.json")).object();
    EXPECT_EQ(json["station"]["orbitModel"].toString(), QStringLiteral("SGP4"));
    // The HTML page names the model as well as the JSON.
    EXPECT_TRUE(get("/").contains("SGP4"));
}

TEST_F(StationStatusTest, ChoosesTheSettingsFromConfIniAndTheCommandLine)
{
    struct Case {
        QString conf, token, option;
        QString address; // empty: off or refused
        QString error;   // a part of the error text
    };
    // In order: nothing set gives no page and no error; a conf.ini address; the command line
    // overriding conf.ini; all interfaces without a token refused; the same with a token accepted;
    // a bare port refused; a 5-character token refused with its length.
    const QList<Case> cases = {
        {{}, {}, {}, {}, {}},
        {QStringLiteral("127.0.0.1:8073"), {}, {}, QStringLiteral("127.0.0.1"), {}},
        {QStringLiteral("127.0.0.1:8073"), {}, QStringLiteral("[::1]:9000"), QStringLiteral("::1"), {}},
        {{}, {}, QStringLiteral("0.0.0.0:8073"), {}, QStringLiteral("STATUS_TOKEN")},
        {{}, QStringLiteral(" s3cret-0123456789 "), QStringLiteral("0.0.0.0:8073"), QStringLiteral("0.0.0.0"), {}},
        {QStringLiteral("8073"), {}, {}, {}, QStringLiteral("STATUS_HTTP")},
        {{}, QStringLiteral("short"), QStringLiteral("0.0.0.0:8073"), {}, QStringLiteral("STATUS_TOKEN has 5 characters")},
    };
    for (const Case &c : cases) {
        const StatusPageChoice choice = ChooseStatusPage(c.conf, c.token, c.option);
        // The address is compared as text; no settings gives an empty string.
        EXPECT_EQ(choice.settings ? choice.settings->address.toString() : QString(), c.address) << c.option.toStdString();
        EXPECT_TRUE(c.error.isEmpty() ? choice.error.isEmpty() : choice.error.contains(c.error)) << choice.error.toStdString();
        if (choice.settings && !c.token.isEmpty()) {
            // The token is kept without the spaces around it.
            EXPECT_EQ(choice.settings->token, "s3cret-0123456789");
        }
    }
    // Host names are lower-cased and split on commas and spaces, and empty pieces are dropped.
    const StatusPageChoice named = ChooseStatusPage(QStringLiteral("127.0.0.1:8073"), {}, {},
                                                    QStringLiteral(" Station.lan, station  shack.example "));
    ASSERT_TRUE(named.settings);
    EXPECT_EQ(named.settings->hostNames,
              QStringList({QStringLiteral("station.lan"), QStringLiteral("station"), QStringLiteral("shack.example")}));
}

} // namespace
