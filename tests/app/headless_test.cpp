// The program run headless, as a script or a service would run it.
#include "station/station.h"

#include "programrun.h"
#include "selfsigned.h"
#include "sampleelements.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include "httptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

class Headless : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
        dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss.serverPort())
                                                  + "\r\nMYCALL = N0CALL\r\nQTH_LAT = 52.52\r\nQTH_LONG = 13.40\r\n");
    }

    void start()
    {
        program.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path()});
        ASSERT_TRUE(program.waitForStarted());
    }

    bool waitForOutput(const QByteArray &text) { return program.waitForOutput(text); }

    void sendSignal(const char *name)
    {
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-") + QLatin1String(name), QString::number(program.processId())});
    }

    TempStation dir;
    QTcpServer kiss;
    ProgramRun program;
};

TEST_F(Headless, PrintsTheStartUpLinesAndConnectionChangesAsTheyHappen)
{
    start();
    ASSERT_TRUE(waitForOutput("Winsock RemotePort: " + QByteArray::number(kiss.serverPort())));
    ASSERT_TRUE(waitForOutput("127.0.0.1:" + QByteArray::number(kiss.serverPort()) + " -> Connected"));
    EXPECT_LT(program.output().indexOf("Winsock RemotePort"), program.output().indexOf("-> Connected"));
}

TEST_F(Headless, EndsOnSigtermWithoutWaitingForAnEmptyQueue)
{
    start();
    ASSERT_TRUE(waitForOutput("-> Connected"));
    // Nothing to send: the close does not wait for the queue to drain.
    ASSERT_TRUE(program.end(Station::DrainTimeoutMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(Headless, WritesTheDebugReportOnSigusr1)
{
    start();
    ASSERT_TRUE(waitForOutput("Winsock RemotePort"));
    sendSignal("USR1");
    ASSERT_TRUE(waitForOutput(".txt\n"));
    const QByteArray output = program.output();
    EXPECT_TRUE(output.contains("upload endpoints:\n  (SERVER not set): accepted 0, refused 0, retried 0, queued 0"));
    const QString path = QString::fromUtf8(output.mid(output.lastIndexOf("\n", output.size() - 2) + 1).trimmed());
    EXPECT_TRUE(path.startsWith(dir.file(QStringLiteral("debug_N0CALL_"))));
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("Winsock RemotePort"));
}

TEST_F(Headless, WithoutConfIniSaysSoAndFails)
{
    QFile::remove(dir.file(QStringLiteral("conf.ini")));
    start();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().startsWith("conf.ini not found\n"));
    EXPECT_TRUE(program.output().isEmpty());
}

// One program per station directory: a second one says which process holds it and ends with status
// 1; the lock of a program that was killed is taken over by the next.
TEST_F(Headless, OneProgramPerStationDirectoryAndAKilledOnesLockIsTakenOver)
{
    start();
    ASSERT_TRUE(waitForOutput("Winsock RemotePort"));
    ProgramRun second;
    second.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path()});
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 1);
    const QByteArray refusal = second.readAllStandardError();
    EXPECT_TRUE(refusal.contains("in use by tellwick, process " + QByteArray::number(program.processId())))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(dir.file(QStringLiteral("tellwick.lock")).toUtf8())) << refusal.toStdString();
    EXPECT_TRUE(second.output().isEmpty()) << "nothing of the station was started";

    program.kill();
    ASSERT_TRUE(program.waitForFinished());
    ASSERT_TRUE(dir.exists(QStringLiteral("tellwick.lock"))) << "a killed program leaves its lock behind";
    start();
    EXPECT_TRUE(waitForOutput("Winsock RemotePort"));
}

// What holds the uploads back is said where a service's errors go, as well as in the event log.
TEST_F(Headless, NamesASettingThatHoldsUploadsOnStandardError)
{
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss.serverPort())
                                              + "\r\nMYCALL = N0CALL\r\nQTH_LAT = S 33.87\r\nQTH_LONG = 151.2 X\r\n");
    start();
    const QByteArray named = "QTH_LONG \"151.2 X\" cannot be used: cannot be read: the telemetry server would refuse "
                             "every upload; they wait in the queue until conf.ini is fixed and Tellwick started again\n";
    QByteArray errors;
    ASSERT_TRUE(WaitFor([&] {
        errors += program.readAllStandardError();
        return errors.contains(named);
    })) << errors.toStdString();
    EXPECT_EQ(errors.count(named), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains("QTH_LAT")) << "S 33.87 is read: " << errors.toStdString();
    EXPECT_TRUE(waitForOutput(named.trimmed()));
}

// Without a server the frames are logged and nothing is queued, so the close does not wait and
// leaves nothing behind for the next start.
TEST_F(Headless, WithoutAServerClosesAtOnceWithNothingQueued)
{
    dir.write(QStringLiteral("tle.txt"), FuncubeElementSet);
    dir.write(QStringLiteral("conf.ini"), dir.read(QStringLiteral("conf.ini")) + "TLEFILE = tle.txt\r\n");
    program.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path(),
                 QStringLiteral("--tcp-client"), QStringLiteral("--no-filter"), QStringLiteral("--allow-upload")});
    ASSERT_TRUE(WaitFor([&] { return kiss.hasPendingConnections(); })) << program.output().constData() << program.readAllStandardError().constData();
    kiss.nextPendingConnection()->write(QByteArray::fromHex("C000") + "ONE" + QByteArray::fromHex("C0C000") + "TWO"
                                        + QByteArray::fromHex("C0"));
    ASSERT_TRUE(program.waitForOutputCount("| len: 003 |", 2)) << program.output().constData();
    ASSERT_TRUE(program.end(Station::DrainTimeoutMs));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_FALSE(errors.contains("queued for the next start")) << errors.constData();
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("upload-queue"))).isEmpty());
}

// Frames queued while the server is away survive a kill -9: the next start sends each of them,
// once, to the real sink.
TEST_F(Headless, QueuedRequestsSurviveAKillAndGoOutOnceAfterTheRestart)
{
    constexpr int Frames = 300;
    const quint16 sinkPort = HttpTestServer::ClosedPort();
    dir.write(QStringLiteral("tle.txt"), FuncubeElementSet);
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss.serverPort())
        + "\r\nMYCALL = N0CALL\r\nQTH_LAT = 52,52\r\nQTH_LONG = 13,40\r\nTLEFILE = tle.txt\r\nUPLOAD_BACKOFF_MS = 100\r\n"
        "SERVER = http://127.0.0.1:" + QByteArray::number(sinkPort) + "/api/telemetry/\r\n");
    const QStringList args{QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path(),
                           QStringLiteral("--tcp-client"), QStringLiteral("--no-filter"), QStringLiteral("--allow-upload"),
                           QStringLiteral("--satellite"), QStringLiteral("FUNCUBE-1 (AO-73)")};
    program.run(args);
    ASSERT_TRUE(WaitFor([&] { return kiss.hasPendingConnections(); }));
    QTcpSocket *soundmodem = kiss.nextPendingConnection();
    for (int n = 0; n < Frames; ++n)
        soundmodem->write(QByteArray::fromHex("C000") + QStringLiteral("FRAME %1 OF THE PASS").arg(n, 5, 10, QChar(u'0')).toLatin1()
                          + QByteArray::fromHex("C0"));
    ASSERT_TRUE(program.waitForOutputCount("&frame=", Frames, 15000));
    program.kill();
    ASSERT_TRUE(program.waitForFinished());

    ProgramRun sink(QStringLiteral("tellwick-sink"));
    const QString jsonl = dir.file(QStringLiteral("sink.jsonl"));
    sink.run({QStringLiteral("--port"), QString::number(sinkPort), QStringLiteral("--out"), jsonl});
    ASSERT_TRUE(sink.waitForOutput("listening"));
    program.run(args);
    const auto records = [&] {
        QFile file(jsonl);
        file.open(QIODevice::ReadOnly);
        return file.readAll().split('\n');
    };
    EXPECT_TRUE(WaitFor([&] { return records().size() > Frames; }, 15000));
    RunEventsFor(300);
    QSet<QString> frames;
    int accepted = 0;
    for (const QByteArray &line : records()) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.isEmpty())
            continue;
        accepted += record.value("status").toInt() == 201;
        frames.insert(record.value("fields").toObject().value("frame").toString());
    }
    EXPECT_EQ(accepted, Frames);
    EXPECT_EQ(frames.size(), Frames);
}

// The status page: on loopback without a token; elsewhere only with one, and refused, with the
// reason, while the station itself runs on.
TEST_F(Headless, ServesTheStatusPageOnlyWhereItMay)
{
    struct Case {
        QByteArray conf;       // added to conf.ini
        QString option;        // --status-http, or empty
        QByteArray said;       // in the output (stdout, or stderr for a refusal)
        QByteArray authorization;
        int status;            // of GET /metrics; 0: nothing served
    };
    const QList<Case> cases = {
        {"STATUS_HTTP = 127.0.0.1:0\r\n", {}, "Status page: http://127.0.0.1:", {}, 200},
        {"STATUS_HTTP = 0.0.0.0:0\r\n", {}, "status page not started: 0.0.0.0 is not a loopback address, and STATUS_TOKEN is not set", {}, 0},
        {"STATUS_TOKEN = s3cret-0123456789\r\n", QStringLiteral("0.0.0.0:0"), "http://127.0.0.1:", {}, 401},
        {"STATUS_TOKEN = s3cret-0123456789\r\n", QStringLiteral("0.0.0.0:0"), "http://127.0.0.1:", "Bearer s3cret-0123456789", 200},
    };
    const QByteArray conf = dir.read(QStringLiteral("conf.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        dir.write(QStringLiteral("conf.ini"), conf + c.conf);
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path(), QStringLiteral("--tcp-client")};
        if (!c.option.isEmpty())
            args << QStringLiteral("--status-http") << c.option;
        program.run(args);
        QByteArray errors;
        QByteArray output;
        ASSERT_TRUE(WaitFor([&] {
            output = program.output();
            errors += program.readAllStandardError();
            const bool said = c.status ? output.contains("Status page: ") && output.contains(c.said) : errors.contains(c.said);
            return said && output.contains("-> Connected");
        })) << output.toStdString() << errors.toStdString();
        if (c.status) {
            const qsizetype at = output.indexOf(c.said, output.indexOf("Status page: ")) + c.said.size();
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, quint16(output.mid(at, output.indexOf('/', at) - at).toUInt()));
            client.write("GET /metrics HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + c.authorization + "\r\n\r\n");
            QByteArray answer;
            ASSERT_TRUE(WaitFor([&] { return (answer += client.readAll()).contains("\r\n\r\n"); }));
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray::number(c.status) + ' ')) << answer.left(40).toStdString();
        }
        program.terminate();
        ASSERT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }));
        while (kiss.hasPendingConnections())
            delete kiss.nextPendingConnection();
    }
}

// --init writes no status page unless asked; with --status-page it writes one on loopback with a
// fresh token, which the program then asks for.
TEST_F(Headless, InitWritesTheStatusPageWithANewTokenWhenAsked)
{
    const auto init = [&](const QString &sub, const QStringList &extra) {
        ProgramRun run;
        run.run(QStringList{QStringLiteral("--init"), dir.path() + u'/' + sub} + extra);
        EXPECT_TRUE(WaitFor([&] { return run.state() == QProcess::NotRunning; }));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        return dir.read(sub + QStringLiteral("/conf.ini"));
    };
    const auto token = [](const QByteArray &conf) {
        const qsizetype at = conf.indexOf("\nSTATUS_TOKEN = ");
        return at < 0 ? QByteArray() : conf.mid(at + 16, conf.indexOf('\r', at) - at - 16);
    };
    const QByteArray plain = init(QStringLiteral("plain"), {});
    EXPECT_FALSE(plain.contains("\nSTATUS_")) << plain.toStdString();
    const QByteArray first = init(QStringLiteral("first"), {QStringLiteral("--status-page")});
    const QByteArray second = init(QStringLiteral("second"), {QStringLiteral("--status-page")});
    EXPECT_TRUE(first.contains("\r\nSTATUS_HTTP = 127.0.0.1:8073\r\n")) << first.toStdString();
    EXPECT_TRUE(first.startsWith(plain)) << "the rest as without the option";
    EXPECT_EQ(token(first).size(), 32);
    EXPECT_NE(token(first), token(second));

    ProgramRun refused;
    refused.run({QStringLiteral("--status-page")});
    ASSERT_TRUE(WaitFor([&] { return refused.state() == QProcess::NotRunning; }));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_TRUE(refused.readAllStandardError().contains("--status-page goes with --init"));

    // The station it wrote serves the page with that token (on a free port here).
    QByteArray conf = first;
    conf.replace("127.0.0.1:8073", "127.0.0.1:0");
    dir.write(QStringLiteral("first/conf.ini"), conf);
    program.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path() + QStringLiteral("/first")});
    ASSERT_TRUE(program.waitForOutput("Status page: http://127.0.0.1:")) << program.output().toStdString();
    const QByteArray output = program.output();
    const qsizetype at = output.indexOf("Status page: http://127.0.0.1:") + 30;
    for (const auto &[authorization, status] : {std::pair{"Bearer " + token(first), 200}, std::pair{"Bearer " + token(second), 401}}) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, quint16(output.mid(at, output.indexOf('/', at) - at).toUInt()));
        client.write("GET /metrics HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + authorization + "\r\n\r\n");
        QByteArray answer;
        ASSERT_TRUE(WaitFor([&] { return (answer += client.readAll()).contains("\r\n\r\n"); }));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' ')) << answer.left(40).toStdString();
    }
}

// STATUS_TLS_CERT and STATUS_TLS_KEY name files in the station directory: the page is served over
// HTTPS with that certificate; with a file missing it is not served, and the log says why.
TEST_F(Headless, ServesTheStatusPageOverHttpsFromTheStationsFiles)
{
    if (!CanMakeSelfSigned())
        GTEST_SKIP() << "needs the openssl command (scripts/install-deps.sh) and Qt's TLS support";
    const std::optional<SelfSigned> made = MakeSelfSigned(dir.path());
    ASSERT_TRUE(made);
    const QByteArray conf = dir.read(QStringLiteral("conf.ini")) + "STATUS_HTTP = 127.0.0.1:0\r\nSTATUS_TLS_CERT = cert.pem\r\n";
    const QStringList args{QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path(), QStringLiteral("--tcp-client")};

    dir.write(QStringLiteral("conf.ini"), conf + "STATUS_TLS_KEY = key.pem\r\n");
    program.run(args);
    ASSERT_TRUE(program.waitForOutput("Status page: https://127.0.0.1:")) << program.output().toStdString();
    const QByteArray output = program.output();
    const qsizetype at = output.indexOf("Status page: https://127.0.0.1:") + 31;
    QSslSocket client;
    QSslConfiguration trusting = client.sslConfiguration();
    trusting.setCaCertificates({made->certificate});
    client.setSslConfiguration(trusting);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(output.mid(at, output.indexOf('/', at) - at).toUInt()),
                                  QStringLiteral("localhost"));
    client.write("GET /metrics HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(WaitFor([&] { return (answer += client.readAll()).contains("\r\n\r\n"); })) << client.errorString().toStdString();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(40).toStdString();
    EXPECT_EQ(client.peerCertificate(), made->certificate);
    program.terminate();
    ASSERT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }));

    dir.write(QStringLiteral("conf.ini"), conf + "STATUS_TLS_KEY = gone.pem\r\n");
    program.run(args);
    const QByteArray why = "status page not started: STATUS_TLS_CERT or STATUS_TLS_KEY not read: "
                           + QDir(dir.path()).filePath(QStringLiteral("gone.pem")).toUtf8();
    QByteArray errors;
    EXPECT_TRUE(WaitFor([&] {
        errors += program.readAllStandardError();
        return errors.contains(why) && program.output().contains(why) && program.output().contains("-> Connected");
    })) << program.output().toStdString() << errors.toStdString();
    EXPECT_FALSE(program.output().contains("Status page: "));
}

} // namespace
