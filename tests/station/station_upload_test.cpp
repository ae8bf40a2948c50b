// Frames forwarded to a real HTTP server: bodies, order, extra endpoints, answers and the queue.
#include "station/health.h"
#include "station/stationview.h"
#include "station/statusline.h"
#include "stationfixture.h"

#include <QDir>

#include <algorithm>
#include <QUrlQuery>

namespace {

class Upload : public StationFixture {
protected:
    void startUploading(const QByteArray &extraConf, const QString &satellite = QStringLiteral("FUNCUBE-1 (AO-73)"))
    {
        dir.write(QStringLiteral("tle.txt"), FuncubeAndBsusat);
        writeConf("TLEFILE = tle.txt\r\n" + extraConf);
        start(StationOptions{.noFilter = true, .allowUpload = true, .satellite = satellite});
        ASSERT_TRUE(waitConnected());
    }

    QString serverLine() const { return "SERVER = " + http.url(QStringLiteral("/submit")) + "\r\n"; }
    // A server, with uploads held for want of a call sign: every request waits in the queue.
    QByteArray heldServer() const { return serverLine().toUtf8() + "MYCALL =\r\n"; }
};

TEST_F(Upload, SendsTheFormBodyWithItsHeaders)
{
    startUploading(serverLine().toUtf8());
    sendKiss(FrameOf("9C94A6"));
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 1; }));
    const RecordedRequest &r = http.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/submit");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "noradID=39444&source=N0CALL&timestamp=2022-09-19T12:34:56.789Z&frame=9C94A6"
                      "&locator=longLat&longitude=13.40&latitude=52.52&version=1.4.2");
    ASSERT_TRUE(WaitFor([&] { return station->uploads().counters().HttpPostOk == 1; }));
    EXPECT_EQ(station->display().Label7, QStringLiteral("RX packets: 1 | HTTP POST: 1 | HTTP POST OK: 1 | Buffer: 0"));
    EXPECT_TRUE(station->display().Label7ToolTip.startsWith(
        http.url(QStringLiteral("/submit")) + QStringLiteral(": accepted 1, refused 0, retried 0, queued 0, last 200 at ")))
        << station->display().Label7ToolTip.toStdString();
    EXPECT_TRUE(eventLogHas(QStringLiteral("2022-09-19 12:34:56.789: ") + QString::fromUtf8(r.body)));
    EXPECT_TRUE(eventLogHas(QStringLiteral("2022-09-19 12:34:56.789: HTTP/1.1 200 OK Content-Length: 0")));
}

TEST_F(Upload, SendsTheNewestFirst)
{
    startUploading(serverLine().toUtf8() + "UPLOAD_PARALLEL = 1\r\n");
    sendKiss(FrameOf("01") + FrameOf("02") + FrameOf("03"));
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 3; }));
    QStringList frames;
    for (const RecordedRequest &r : http.requests())
        frames.append(QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("frame")));
    EXPECT_EQ(frames, (QStringList{QStringLiteral("03"), QStringLiteral("02"), QStringLiteral("01")}));
    EXPECT_EQ(http.connectionCount(), 1);
}

TEST_F(Upload, OnlyDataFramesWithContentAreQueued)
{
    startUploading(serverLine().toUtf8());
    sendKiss(QByteArray::fromHex("C00600C0") + QByteArray::fromHex("C000C0") + QByteArray::fromHex("C0 01 41 C0"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3; }));
    EXPECT_EQ(station->uploads().counters().HttpPosts, 0);
}

// Without a server no request is built (none would wait for one that may never come): the frames
// are logged, and why they are not forwarded is told once.
TEST_F(Upload, NothingIsSentWhileTheServerIsUnset)
{
    startUploading({});
    sendKiss(FrameOf("01") + FrameOf("02"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 2; }));
    RunEventsFor(200);
    EXPECT_EQ(station->uploads().queued(), 0);
    EXPECT_EQ(station->view().counters().logged, 2);
    EXPECT_EQ(std::count_if(eventLog.begin(), eventLog.end(),
                            [](const QString &l) { return l.contains(QStringLiteral("not forwarded: conf.ini has no SERVER")); }),
              1);
    EXPECT_TRUE(http.requests().isEmpty());
}

// The 500 is sent again after a short pause and then taken; the 404 is given up.
TEST_F(Upload, AnswersAreCountedByTheirStatus)
{
    startUploading(serverLine().toUtf8() + "UPLOAD_PARALLEL = 1\r\nUPLOAD_BACKOFF_MS = 50\r\n");
    http.queueReply(HttpTestReply::Status(201));
    // "200" inside a header does not make a 404 a success.
    http.queueReply(HttpTestReply{404, {{"X-Note", "2005"}}, {}, {}, false});
    http.queueReply(HttpTestReply::Status(500));
    sendKiss(FrameOf("01") + FrameOf("02") + FrameOf("03"));
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 4 && station->uploads().queued() == 0; }));
    EXPECT_EQ(station->uploads().counters().HttpPostOk, 2);
    EXPECT_EQ(station->uploads().counters().HttpPostFail, 2);
    EXPECT_EQ(station->uploads().counters().retries, 1);
    EXPECT_EQ(http.requests()[3].body, http.requests()[2].body);
    EXPECT_EQ(station->display().Chart[1][5], 2);
    EXPECT_TRUE(eventLogHas(QStringLiteral("2022-09-19 12:34:56.789: HTTP/1.1 404 Not Found Content-Length: 0 X-Note: 2005")));
}

// An unreachable server is logged once, with the error, however often it is tried; the requests
// stay queued for its return.
TEST_F(Upload, AnUnreachableServerIsLoggedAndTheRequestsStayQueued)
{
    const QString url = "http://127.0.0.1:" + QString::number(HttpTestServer::ClosedPort()) + "/submit";
    startUploading("SERVER = " + url.toUtf8() + "\r\nUPLOAD_BACKOFF_MS = 50\r\n");
    sendKiss(FrameOf("01") + FrameOf("02"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 2 && station->uploads().counters().retries >= 6; }));
    QStringList errors;
    for (const QString &e : eventLog) {
        if (e.contains(QStringLiteral("refused")))
            errors.append(e);
    }
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(errors[0], "2022-09-19 12:34:56.789: upload endpoint " + url
                             + " unreachable (1: Connection refused); its requests are kept and go out when it takes them "
                               "again; it is tried at least every 30 s");
    EXPECT_EQ(station->uploads().queued(), 2);
    EXPECT_EQ(station->uploads().counters().HttpPostOk + station->uploads().counters().HttpPostFail, 0);
}

// The station's health as the status line, the page and the window show it: OK while all works,
// the failing endpoint with its queue, and the soundmodem gone first of all.
TEST_F(Upload, HealthNamesTheFailingEndpointAndTheLostSoundmodem)
{
    const QString url = "http://127.0.0.1:" + QString::number(HttpTestServer::ClosedPort()) + "/submit";
    startUploading("SERVER = " + url.toUtf8() + "\r\nUPLOAD_BACKOFF_MS = 2000\r\n");
    const StationView &view = station->view();
    EXPECT_EQ(HealthOf(view).text(), QStringLiteral("OK"));
    EXPECT_TRUE(StatusLineText(FiguresOf(view)).startsWith(QStringLiteral("health: OK; status: ")));

    sendKiss(FrameOf("01") + FrameOf("02"));
    ASSERT_TRUE(WaitFor([&] { return HealthOf(view).level() == HealthLevel::Problem; }));
    EXPECT_TRUE(HealthOf(view).text().startsWith(QStringLiteral("upload to 127.0.0.1 failing (")))
        << HealthOf(view).text().toStdString();
    EXPECT_TRUE(HealthOf(view).text().contains(QStringLiteral(", 2 queued, next try in ")));

    station->setKeepConnected(true); // "TCP client": a lost link is tried again
    ASSERT_TRUE(waitConnected());
    const QString kissDown = QStringLiteral("KISS down (127.0.0.1:%1: ").arg(kissPort());
    kissServer.close();
    for (QTcpSocket *peer : peers)
        peer->close();
    // Its reason, and the next try once the first reconnect was refused.
    const auto kissProblem = [&] { return HealthOf(view).problems.value(0).text; };
    ASSERT_TRUE(WaitFor([&] { return kissProblem().startsWith(kissDown) && kissProblem().contains(QStringLiteral(", next try in ")); },
                        10000))
        << HealthOf(view).text().toStdString();
    EXPECT_TRUE(StatusLineText(FiguresOf(view)).startsWith(QStringLiteral("health: ") + kissDown));
    const StationHealth health = HealthOf(view);
    ASSERT_EQ(health.problems.size(), 2);
    EXPECT_TRUE(health.problems[1].text.startsWith(QStringLiteral("upload to 127.0.0.1 failing")));
}

TEST_F(Upload, ReportEndpointGetsASecondPostForItsSatellite)
{
    startUploading(serverLine().toUtf8() + "REPORT_URL_43666 = " + http.url(QStringLiteral("/receiver.php?")).toUtf8() + "\r\n",
                   QStringLiteral("BSUSAT"));
    sendKiss(FrameOf("9C94A6"));
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 2 && station->uploads().queued() == 0; }));
    EXPECT_EQ(http.requests()[0].target, "/submit");
    EXPECT_EQ(http.requests()[1].target, "/receiver.php?");
    EXPECT_EQ(http.requests()[1].body, http.requests()[0].body);
    EXPECT_EQ(http.requests()[1].header("Connection"), "Keep-Alive");
    ASSERT_TRUE(WaitFor([&] { return station->uploads().counters().HttpPostOk == 2; }));
    EXPECT_TRUE(station->display().Label9.isEmpty() || station->display().Label9.startsWith(QStringLiteral("TLE")));
}

TEST_F(Upload, ASatelliteWithoutAKnownReportHostSaysWhichKeyToSet)
{
    startUploading({}, QStringLiteral("BSUSAT"));
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(),
                            [](const QString &e) { return e.contains(QStringLiteral("REPORT_URL_43666")); }));
}

// Without a journal (a file stands where its folder would be) memory is all there is. Uploads are
// held (no call sign), so every request waits.
TEST_F(Upload, AFullQueueDropsItsOldestRequest)
{
    dir.write(QStringLiteral("upload-queue"), "in the way");
    startUploading(heldServer());
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(), [](const QString &e) { return e.contains("cannot be written"); }));
    QByteArray frames;
    for (int i = 0; i < 3001; ++i)
        frames += FrameOf(QByteArray::number(i % 100, 16).rightJustified(2, '0') + "AA");
    sendKiss(frames);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3001; }, 20000)) << station->view().counters().received;
    EXPECT_EQ(station->uploads().queued(), 3000);
    EXPECT_EQ(station->uploads().counters().HttpPosts, 3001);
    const auto drops = std::count_if(eventLog.begin(), eventLog.end(),
                                     [](const QString &e) { return e.contains(QStringLiteral("dropped")); });
    EXPECT_EQ(drops, 1);
    EXPECT_TRUE(eventLogHas(QStringLiteral("2022-09-19 12:34:56.789: upload queue full (3000 requests): oldest request dropped")));
    // Slot 1 now holds what was the second request.
    EXPECT_TRUE(station->uploads().queue().slot(1).body.contains(QStringLiteral("frame=01AA")));

    // Further drops within the minute are counted, not told one by one.
    sendKiss(FrameOf("01BB") + FrameOf("02BB"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3003; }));
    clock.advanceMs(60000);
    sendKiss(FrameOf("03BB"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3004; }));
    QStringList told;
    for (const QString &e : eventLog) {
        if (e.contains(QStringLiteral("dropped")))
            told.append(e.mid(25));
    }
    EXPECT_EQ(told, (QStringList{QStringLiteral("upload queue full (3000 requests): oldest request dropped"),
                                 QStringLiteral("upload queue full (3000 requests): oldest request dropped; "
                                                "3 dropped since the last report")}));
}

// With the journal, requests beyond what memory holds wait on disk: nothing is dropped, and the
// status line counts them all.
TEST_F(Upload, AFullMemoryQueueKeepsTheRestOnDisk)
{
    startUploading(heldServer());
    QByteArray frames;
    for (int i = 0; i < 3001; ++i)
        frames += FrameOf(QByteArray::number(i % 100, 16).rightJustified(2, '0') + "AA");
    sendKiss(frames);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3001; }, 20000)) << station->view().counters().received;
    EXPECT_EQ(station->uploads().queued(), 3001);
    EXPECT_EQ(station->uploads().queue().count(), 3000);
    EXPECT_TRUE(station->uploads().queue().slot(1).body.contains(QStringLiteral("frame=01AA")));
    EXPECT_FALSE(std::any_of(eventLog.begin(), eventLog.end(), [](const QString &e) { return e.contains("dropped"); }));
    EXPECT_TRUE(station->display().Label7.endsWith(QStringLiteral("| Buffer: 3001"))) << station->display().Label7.toStdString();
    EXPECT_EQ(station->display().Chart[1][6].toInt(), 3001);
    EXPECT_TRUE(station->uploads().endpointStatus().last().startsWith(
        QStringLiteral("queue: 3001 request(s) (3000 in memory, 1 on disk only, journal 0.")))
        << station->uploads().endpointStatus().last().toStdString();
}

// Past UPLOAD_BACKLOG_MB the oldest requests go: told at once, then once a minute with the count,
// and counted in the status line.
TEST_F(Upload, PastTheDiskBoundTheOldestAreDroppedAndCounted)
{
    startUploading(heldServer() + "UPLOAD_BACKLOG_MB = 0.0625\r\n");
    const auto send = [this](int count) {
        const qint64 before = station->view().counters().received;
        QByteArray frames;
        for (int i = 0; i < count; ++i)
            frames += FrameOf(QByteArray::number(i % 100, 16).rightJustified(2, '0') + "BB");
        sendKiss(frames);
        return WaitFor([&] { return station->view().counters().received == before + count; }, 20000);
    };
    const auto told = [this] {
        QStringList lines;
        for (const QString &e : eventLog) {
            if (e.contains(QStringLiteral("dropped")))
                lines.append(e.mid(25));
        }
        return lines;
    };
    ASSERT_TRUE(send(400));
    const qint64 dropped = station->uploads().counters().dropped;
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(station->uploads().queued(), 400 - dropped);
    ASSERT_EQ(told().size(), 1);
    EXPECT_TRUE(told()[0].startsWith(QStringLiteral("upload backlog full (0.06 MB on disk): oldest requests dropped; ")))
        << told()[0].toStdString();
    EXPECT_TRUE(station->display().Label7.endsWith(QStringLiteral(" | dropped: %1").arg(dropped))) << station->display().Label7.toStdString();

    ASSERT_TRUE(send(200));
    EXPECT_EQ(told().size(), 1);
    clock.advanceMs(60000);
    ASSERT_TRUE(send(200));
    ASSERT_EQ(told().size(), 2);
    EXPECT_TRUE(told()[1].endsWith(QStringLiteral(" dropped since the last report"))) << told()[1].toStdString();
    EXPECT_EQ(station->uploads().queued(), 800 - station->uploads().counters().dropped);
}

TEST_F(Upload, WithoutServerATeamEndpointGetsNothingEither)
{
    startUploading("REPORT_URL_43666 = " + http.url(QStringLiteral("/receiver.php?")).toUtf8() + "\r\n",
                   QStringLiteral("BSUSAT"));
    sendKiss(FrameOf("01"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 1; }));
    RunEventsFor(300);
    EXPECT_EQ(station->uploads().queued(), 0); // no request is built without a server
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(http.connectionCount(), 0);
}

// CLR zeroes the run counters; the queue is not a counter and still shows what waits.
TEST_F(Upload, ClrKeepsTheQueuedRequestsInTheStatusLine)
{
    startUploading(heldServer());
    sendKiss(FrameOf("01") + FrameOf("02") + FrameOf("03"));
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 3; }));
    station->clearCounters();
    EXPECT_EQ(station->display().Label7, QStringLiteral("RX packets: 0 | HTTP POST: 0 | HTTP POST OK: 0 | Buffer: 3"));
}

// Without a computed track the satellite is not visible: with the filter on a frame is held back
// from the log and from the upload alike, and the tracking line shows no figures.
TEST_F(Upload, WithoutATrackAFrameIsHeldBackFromLogAndUpload)
{
    dir.write(QStringLiteral("tle.txt"), ""); // no element set: nothing to compute
    QDir(dir.path()).mkpath(QStringLiteral("logs"));
    writeConf(serverLine().toUtf8() + "FILE_PATH = logs\r\nTLEFILE = tle.txt\r\n");
    start(StationOptions{.allowUpload = true}); // filter on
    ASSERT_TRUE(waitConnected());
    EXPECT_FALSE(station->view().trackComputed());
    EXPECT_EQ(station->display().Label10, QStringLiteral("Az: \u2013 | El: \u2013 | Sun: \u2013 | \u2013 | \u2013"));
    QList<Rgb> colours;
    QObject::connect(station.get(), &Station::framePaneAppended,
                     [&](const QString &, Rgb colour) { colours.append(colour); });
    sendKiss(SampleFrame);
    ASSERT_TRUE(WaitFor([&] { return station->view().counters().received == 1; }));
    EXPECT_EQ(colours.value(0), 0xC0C0C0u); // shown held back
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("logs"))).isEmpty()) << "nothing logged";
    EXPECT_EQ(station->uploads().counters().HttpPosts, 0) << "nothing queued";
    RunEventsFor(200);
    EXPECT_TRUE(http.requests().isEmpty());
}

// Label9 says "waiting" while the telemetry server has the request, then the team's text while the
// team endpoint has it, then nothing; a request that takes long keeps its text through the 1 s tick.
TEST_F(Upload, Label9ShowsWhatTheRunningRequestWaitsFor)
{
    startUploading(serverLine().toUtf8() + "REPORT_URL_43666 = " + http.url(QStringLiteral("/receiver.php?")).toUtf8() + "\r\n",
                   QStringLiteral("BSUSAT"));
    QStringList shown;
    QObject::connect(station.get(), &Station::changed, [&] {
        if (shown.isEmpty() || shown.last() != station->display().Label9)
            shown.append(station->display().Label9);
    });
    sendKiss(FrameOf("01"));
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 2 && station->uploads().queued() == 0; }));
    const QStringList sequence = {QStringLiteral("waiting"), QStringLiteral("waiting BSUSAT"), QString()};
    EXPECT_TRUE(std::search(shown.begin(), shown.end(), sequence.begin(), sequence.end()) != shown.end())
        << shown.join(u'|').toStdString();

    http.setReply(HttpTestReply::Silent());
    sendKiss(FrameOf("02"));
    ASSERT_TRUE(WaitFor([&] { return station->display().Label9 == QStringLiteral("waiting"); }));
    RunEventsFor(1500); // at least one tick
    EXPECT_EQ(station->display().Label9, QStringLiteral("waiting"));
}

} // namespace

namespace {

// A very long frame goes whole to the server but shortened into the panes, which would otherwise
// hold thousands of such lines.
TEST_F(Upload, AVeryLongFrameIsSentWholeAndShownShortened)
{
    startUploading(serverLine().toUtf8());
    const QByteArray payloadHex = QByteArray(3000, 'A').toHex().toUpper(); // 3000 bytes of 0x41
    sendKiss(FrameOf(payloadHex));
    ASSERT_TRUE(WaitFor([&] { return http.requests().size() == 1; }));
    EXPECT_TRUE(http.requests().first().body.contains(payloadHex));

    const QString listed = station->frameListText();
    EXPECT_LT(listed.size(), 1200);
    EXPECT_TRUE(listed.contains(QStringLiteral(" \u2026 (")));
    EXPECT_TRUE(listed.contains(QStringLiteral("len: 3000")));
    const QString logged = station->eventLogText();
    EXPECT_LT(logged.size(), 4000);
    EXPECT_TRUE(logged.contains(QStringLiteral("&locator=longLat")));
}

// "allow data transfer" as the unattended station needs it: ALLOW_UPLOAD ticks it after every
// selection as --allow-upload does; without it a station with a server says that nothing goes out.
TEST_F(Upload, AllowUploadTicksTheSwitchAfterEverySelection)
{
    dir.write(QStringLiteral("tle.txt"), FuncubeAndBsusat);
    writeConf("TLEFILE = tle.txt\r\nALLOW_UPLOAD = ON\r\n" + serverLine().toUtf8());
    start(StationOptions{.noFilter = true});
    EXPECT_TRUE(station->view().switches().uploadAllowed);
    station->selectSatellite(QStringLiteral("BSUSAT"));
    ASSERT_TRUE(WaitFor([&] { return !station->isSelecting(); }));
    EXPECT_TRUE(station->view().switches().uploadAllowed);
    EXPECT_FALSE(std::any_of(eventLog.begin(), eventLog.end(),
                             [](const QString &l) { return l.contains(QStringLiteral("not forwarded")); }));
    ASSERT_TRUE(waitConnected());
    sendKiss(FrameOf("9C94A6"));
    EXPECT_TRUE(WaitFor([&] { return http.requests().size() == 1; }));
}

TEST_F(Upload, AStationThatForwardsNothingSaysSoAtStartAndAfterEachSelection)
{
    const QString notForwarded = QStringLiteral("frames are logged, not forwarded: allow data transfer is off");
    const auto told = [&] { return std::count_if(eventLog.begin(), eventLog.end(), [&](const QString &l) { return l.endsWith(notForwarded); }); };
    dir.write(QStringLiteral("tle.txt"), FuncubeAndBsusat);
    writeConf("TLEFILE = tle.txt\r\n" + serverLine().toUtf8());
    start(StationOptions{.noFilter = true});
    EXPECT_EQ(told(), 1);
    station->setUploadAllowed(true);
    station->selectSatellite(QStringLiteral("BSUSAT")); // clears the switch again
    ASSERT_TRUE(WaitFor([&] { return !station->isSelecting(); }));
    EXPECT_EQ(told(), 2);
    // Following passes keeps the operator's tick, and then has nothing to tell.
    station->setUploadAllowed(true);
    station->followSatellite(QStringLiteral("FUNCUBE-1 (AO-73)"));
    ASSERT_TRUE(WaitFor([&] { return !station->isSelecting(); }));
    EXPECT_TRUE(station->view().switches().uploadAllowed);
    EXPECT_EQ(told(), 2);
}

} // namespace
