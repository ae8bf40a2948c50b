// A station uploading to tellwick-sink, which checks what a real telemetry server checks: an address
// that moved, refusals with their reasons, and a call sign or position no server takes.
#include "station/stationview.h"
#include "sinkprocess.h"
#include "stationfixture.h"

#include <QDir>
#include <QJsonObject>

namespace {

const QByteArray FuncubeAndAlphaSat = FuncubeElementSet +
    // A catalogue number beyond 99999, written with a letter (alpha-5): it stands for 101234.
    "ALPHA SAT\r\n"
    "1 A1234U 22001A   22262.50000000  .00000874  00000+0  11249-3 0  9992\r\n"
    "2 A1234  97.5479 249.4513 0057151 116.3164 244.3829 14.83145237475154\r\n";

// A satellite of six digits, published only as OMM, beside one of five.
const QByteArray NewsatOmm = R"json([{"OBJECT_NAME": "NEWSAT-1", "OBJECT_ID": "2022-120C", "EPOCH": "2022-09-19T12:00:00.000000",
    "MEAN_MOTION": 14.83145237, "ECCENTRICITY": 0.0057151, "INCLINATION": 97.5479, "RA_OF_ASC_NODE": 249.4513,
    "ARG_OF_PERICENTER": 116.3164, "MEAN_ANOMALY": 244.3829, "EPHEMERIS_TYPE": 0, "CLASSIFICATION_TYPE": "U",
    "NORAD_CAT_ID": 123456, "ELEMENT_SET_NO": 999, "REV_AT_EPOCH": 4751, "BSTAR": 0.00011249,
    "MEAN_MOTION_DOT": 8.74e-06, "MEAN_MOTION_DDOT": 0},
  {"OBJECT_NAME": "FUNCUBE-1 (AO-73)", "OBJECT_ID": "2013-066AE", "EPOCH": "2022-09-19T12:00:00.000000",
    "MEAN_MOTION": 14.83145237, "ECCENTRICITY": 0.0057151, "INCLINATION": 97.5479, "RA_OF_ASC_NODE": 249.4513,
    "ARG_OF_PERICENTER": 116.3164, "MEAN_ANOMALY": 244.3829, "EPHEMERIS_TYPE": 0, "CLASSIFICATION_TYPE": "U",
    "NORAD_CAT_ID": 39444, "ELEMENT_SET_NO": 999, "REV_AT_EPOCH": 47515, "BSTAR": 0.00011249,
    "MEAN_MOTION_DOT": 8.74e-06, "MEAN_MOTION_DDOT": 0}])json";

class RealServer : public StationFixture {
protected:
    // Starts the sink with `sinkOptions` and a station whose conf.ini is `conf` plus its KISS
    // server, the element sets and SERVER = the sink's `path`.
    void startAgainst(const QStringList &sinkOptions, const QString &path, const QByteArray &conf,
                      const QString &satellite = QStringLiteral("FUNCUBE-1 (AO-73)"),
                      const QByteArray &elementSets = FuncubeAndAlphaSat)
    {
        ASSERT_TRUE(sink.start(sinkOptions));
        dir.write(QStringLiteral("tle.txt"), elementSets);
        dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
                                                  + "\r\nTLEFILE = tle.txt\r\nSERVER = " + sink.url(path).toLatin1() + "\r\n" + conf);
        start(StationOptions{.noFilter = true, .allowUpload = true, .satellite = satellite});
        ASSERT_TRUE(waitConnected());
    }

    int recordsWithStatus(int status) const
    {
        int n = 0;
        for (const QJsonObject &record : sink.records())
            n += record.value(QStringLiteral("status")).toInt() == status;
        return n;
    }

    int eventLogCount(const QString &part) const
    {
        return int(std::count_if(eventLog.cbegin(), eventLog.cend(), [&](const QString &l) { return l.contains(part); }));
    }

    SinkProcess sink{dir.file(QStringLiteral("sink.jsonl"))};
    const QByteArray goodStation = "MYCALL = N0CALL\r\nQTH_LAT = 52,52\r\nQTH_LONG = 13,40\r\n";
};

// SERVER without its final "/": the server answers 301 to each post. Nothing is given up: the queue
// waits, and the new address is named once.
TEST_F(RealServer, AMovedServerHoldsTheQueueAndIsNamedOnce)
{
    startAgainst({}, QStringLiteral("/api/telemetry"), goodStation);
    sendKiss(FrameOf("01") + FrameOf("02") + FrameOf("03"));
    const QString moved = QStringLiteral("the server moved to %1: set SERVER to it; its uploads wait in the queue")
                              .arg(sink.url(QStringLiteral("/api/telemetry/")));
    ASSERT_TRUE(WaitFor([&] { return eventLogCount(moved) == 1; })) << eventLog.join(u'\n').toStdString();
    sendKiss(FrameOf("04"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 4; }));
    RunEventsFor(300);
    EXPECT_EQ(eventLogCount(moved), 1);
    EXPECT_EQ(eventLogCount(QStringLiteral("given up")), 0);
    EXPECT_EQ(station->uploads().queued(), 4);
    EXPECT_EQ(recordsWithStatus(301), int(sink.records().size()));
    EXPECT_LE(sink.records().size(), 3) << "nothing posted after the move was known";
    EXPECT_TRUE(station->uploads().endpointStatus().first().endsWith(
        QStringLiteral("held: moved to ") + sink.url(QStringLiteral("/api/telemetry/"))));
}

// A 308 keeps method and body: every post follows it and is taken.
TEST_F(RealServer, APermanentRedirectIsFollowed)
{
    startAgainst({QStringLiteral("--redirect-status"), QStringLiteral("308")}, QStringLiteral("/api/telemetry"), goodStation);
    sendKiss(FrameOf("01") + FrameOf("02") + FrameOf("03"));
    ASSERT_TRUE(WaitFor([&] { return recordsWithStatus(201) == 3; })) << eventLog.join(u'\n').toStdString();
    ASSERT_TRUE(WaitFor([&] { return station->uploads().queued() == 0; }));
    EXPECT_EQ(station->uploads().counters().HttpPostOk, 3);
    EXPECT_EQ(recordsWithStatus(308), 3);
    EXPECT_EQ(eventLogCount(QStringLiteral("given up")), 0);
    // Known now for the rest of the run: the next post goes to the new address at once.
    sendKiss(FrameOf("04"));
    ASSERT_TRUE(WaitFor([&] { return recordsWithStatus(201) == 4; }));
    EXPECT_EQ(recordsWithStatus(308), 3);
    EXPECT_EQ(eventLogCount(QStringLiteral("moved for good to %1 (308)").arg(sink.url(QStringLiteral("/api/telemetry/")))), 1);
}

// A refusal's line carries the server's reason, the first time it is given: here a server that
// does not know the satellite.
TEST_F(RealServer, ARefusalNamesTheServersReasonOnce)
{
    startAgainst({QStringLiteral("--satellites"), QStringLiteral("25544,43017")}, QStringLiteral("/api/telemetry/"), goodStation);
    sendKiss(FrameOf("01") + FrameOf("02"));
    ASSERT_TRUE(WaitFor([&] { return eventLogCount(QStringLiteral("upload given up")) == 2; })) << eventLog.join(u'\n').toStdString();
    const QString url = sink.url(QStringLiteral("/api/telemetry/"));
    EXPECT_EQ(eventLogCount(QStringLiteral("upload given up: %1 refused it with status 400: "
                                           "{\"noradID\":[\"No satellite with this catalogue number is known.\"]}; kept in upload-refused "
                                           "for tellwick --resend-refused")
                                .arg(url)),
              1);
    EXPECT_EQ(eventLogCount(QStringLiteral("upload given up: %1 refused it with status 400; kept in upload-refused").arg(url)), 1);
    EXPECT_EQ(station->view().counters().refusedKept, 2);
}

// Satellites beyond five digits: selected, tracked, logged and uploaded with their number, which the
// team endpoint of that number gets too; the catalogue that make writes lists them.
TEST_F(RealServer, NumbersBeyondFiveDigitsGoOutAsTheirNumber)
{
    const struct {
        const char *what;
        QByteArray elementSets;
        QString satellite;
        QByteArray reportKey; // REPORT_URL_<this> names the sink as the team endpoint
        QString norad;        // as uploaded
        QString logFile;
    } cases[] = {
        {"six digits in OMM", NewsatOmm, QStringLiteral("NEWSAT-1"), "123456", QStringLiteral("123456"),
         QStringLiteral("NEWSAT-1/2022-09-19_n0call_newsat-1.kss")},
        {"alpha-5 in element lines", FuncubeAndAlphaSat, QStringLiteral("ALPHA SAT"), "A1234", QStringLiteral("101234"),
         QStringLiteral("ALPHASAT/2022-09-19_n0call_alphasat.kss")},
    };
    ASSERT_TRUE(sink.start());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logs")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        station.reset();
        eventLog.clear();
        const qsizetype before = sink.records().size();
        dir.write(QStringLiteral("tle.txt"), c.elementSets);
        dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
                                                  + "\r\nTLEFILE = tle.txt\r\nSERVER = " + sink.url().toLatin1()
                                                  + "\r\nREPORT_URL_" + c.reportKey + " = " + sink.url().toLatin1()
                                                  + "\r\nFILE_PATH = " + dir.file(QStringLiteral("logs")).toLatin1()
                                                  + "\r\n" + goodStation);
        start(StationOptions{.noFilter = true, .allowUpload = true, .satellite = c.satellite});
        ASSERT_TRUE(waitConnected());
        EXPECT_EQ(station->view().selectedNorad(), c.norad);
        EXPECT_EQ(station->display().Check4Caption, QStringLiteral("allow data transfer to NORAD ID ") + c.norad);
        EXPECT_TRUE(WaitFor([&] { return station->view().trackComputed(); }));

        sendKiss(FrameOf("01") + FrameOf("02"));
        // Each frame to the server and to the team endpoint of its number: four posts, all taken.
        ASSERT_TRUE(WaitFor([&] { return sink.records().size() == before + 4; })) << eventLog.join(u'\n').toStdString();
        for (const QJsonObject &record : sink.records().mid(before)) {
            EXPECT_EQ(record.value(QStringLiteral("status")).toInt(), 201);
            EXPECT_EQ(record.value(QStringLiteral("fields")).toObject().value(QStringLiteral("noradID")).toString(), c.norad);
        }
        EXPECT_TRUE(dir.exists(QStringLiteral("logs/") + c.logFile)) << station->display().Label3.toStdString();
        EXPECT_TRUE(WaitFor([&] { return station->uploads().queued() == 0; }));
    }
    station->makeCatalogue();
    EXPECT_TRUE(dir.read(QStringLiteral("sat_app.ini")).contains("ALPHA SAT;localhost;8100;"));
    dir.write(QStringLiteral("tle.txt"), NewsatOmm);
    station.reset();
    start();
    station->makeCatalogue();
    EXPECT_TRUE(dir.read(QStringLiteral("sat_app.ini")).startsWith("FUNCUBE-1 (AO-73);localhost;8100;"));
    EXPECT_TRUE(dir.read(QStringLiteral("sat_app.ini")).contains("\r\nNEWSAT-1;localhost;8100;"));
}

// A call sign or position that every upload would be refused for is named at start, and uploads wait.
TEST_F(RealServer, ABadCallSignOrPositionIsNamedAtStartAndHoldsUploads)
{
    const struct {
        QByteArray conf;
        const char *named;
    } cases[] = {
        {"QTH_LAT = 52,52\r\nQTH_LONG = 13,40\r\n", "MYCALL is missing"},
        {"MYCALL = " + QByteArray(46, 'X') + "\r\nQTH_LAT = 52,52\r\nQTH_LONG = 13,40\r\n",
         "MYCALL \"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\" is longer than 45 characters"},
        {"MYCALL = N0CALL\r\nQTH_LAT = 52,52\r\n", "QTH_LONG is missing"},
        {"MYCALL = N0CALL\r\nQTH_LAT = 33.87X\r\nQTH_LONG = 13,40\r\n", "QTH_LAT \"33.87X\" cannot be used: cannot be read"},
        {"MYCALL = N0CALL\r\nQTH_LAT = 52,52\r\nQTH_LONG = 200\r\n", "QTH_LONG \"200\" cannot be used: out of range (-180 to 180)"},
    };
    ASSERT_TRUE(sink.start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        station.reset();
        eventLog.clear();
        dir.write(QStringLiteral("tle.txt"), FuncubeAndAlphaSat);
        dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
                                                  + "\r\nTLEFILE = tle.txt\r\nSERVER = " + sink.url().toLatin1() + "\r\n" + c.conf);
        start(StationOptions{.noFilter = true, .allowUpload = true});
        ASSERT_TRUE(waitConnected());
        EXPECT_EQ(eventLogCount(QLatin1String(c.named) + QStringLiteral(": the telemetry server would refuse every upload; "
                                                                        "they wait in the queue until conf.ini is fixed and "
                                                                        "Tellwick started again")),
                  1);
        const int before = station->uploads().queued();
        sendKiss(FrameOf("01"));
        ASSERT_TRUE(WaitFor([&] { return station->uploads().queued() == before + 1; }));
        RunEventsFor(200);
        EXPECT_EQ(station->uploads().queued(), before + 1);
    }
    EXPECT_TRUE(sink.records().isEmpty());
}

// Requests held for a bad position go out after conf.ini is fixed, carrying the fixed position.
TEST_F(RealServer, HeldRequestsGoOutWithTheFixedPositionAfterARestart)
{
    startAgainst({}, QStringLiteral("/api/telemetry/"), "MYCALL = N0CALL\r\nQTH_LAT = 33.87 Sud\r\nQTH_LONG = W 71.06\r\n");
    sendKiss(FrameOf("01") + FrameOf("02"));
    ASSERT_TRUE(WaitFor([&] { return station->uploads().queued() == 2; }));
    station.reset();

    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort())
                                              + "\r\nTLEFILE = tle.txt\r\nSERVER = " + sink.url().toLatin1()
                                              + "\r\nMYCALL = N0CALL\r\nQTH_LAT = 33.87S\r\nQTH_LONG = W 71.06\r\n");
    eventLog.clear();
    start();
    ASSERT_TRUE(WaitFor([&] { return recordsWithStatus(201) == 2; })) << eventLog.join(u'\n').toStdString();
    EXPECT_EQ(eventLogCount(QStringLiteral("2 queued upload(s) now carry the call sign and position of conf.ini")), 1);
    for (const QJsonObject &record : sink.records()) {
        const QJsonObject fields = record.value(QStringLiteral("fields")).toObject();
        EXPECT_EQ(fields.value(QStringLiteral("latitude")).toString(), QStringLiteral("-33.87"));
        EXPECT_EQ(fields.value(QStringLiteral("longitude")).toString(), QStringLiteral("-71.06"));
    }
}

} // namespace
