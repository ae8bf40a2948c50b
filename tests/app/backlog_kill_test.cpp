// The program killed (kill -9) at awkward moments of its upload backlog: while it holds requests
// on disk, while it sends them and deletes what it sent, and right after it starts on them.
#include "httptestserver.h"
#include "programrun.h"
#include "sampleelements.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int Frames = 4000; // more than memory holds

QByteArray KissFrame(int number)
{
    return QByteArray::fromHex("C00086A240404040609C60868298986303F0") + "SEQ" + QByteArray::number(number).rightJustified(6, '0')
        + '\xC0';
}

// The number a posted frame carries.
int NumberOf(const QByteArray &body)
{
    const qsizetype at = body.indexOf("&frame=");
    const QByteArray frame = QByteArray::fromHex(body.mid(at + 7, body.indexOf('&', at + 7) - at - 7));
    return frame.mid(frame.indexOf("SEQ") + 3, 6).toInt();
}

class BacklogKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
        server.setReply(HttpTestReply::Status(201));
        server.stop();
        // 1 MB of journal: segments of 128 kB, several of them for the frames here, none dropped.
        dir.write(QStringLiteral("tle.txt"), FuncubeElementSet);
        dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss.serverPort())
                      + "\r\nTLEFILE = tle.txt\r\nMYCALL = N0CALL\r\nQTH_LAT = 52.52\r\nQTH_LONG = 13.40\r\nUPLOAD_BACKOFF_MS = 100\r\nUPLOAD_BACKLOG_MB = 1\r\nSERVER = "
                      + server.url(QStringLiteral("/submit")).toUtf8() + "\r\n");
    }

    void start()
    {
        program.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path(), QStringLiteral("--tcp-client"),
                     QStringLiteral("--no-filter"), QStringLiteral("--allow-upload")});
        ASSERT_TRUE(program.waitForStarted());
    }

    // kill -9, as a crash or a power cut would end it.
    void kill()
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.kill();
        program.waitForFinished();
    }

    QStringList segments() const
    {
        return QDir(dir.file(QStringLiteral("upload-queue"))).entryList(QDir::Files);
    }

    TempStation dir;
    QTcpServer kiss;
    HttpTestServer server;
    ProgramRun program;
};

TEST_F(BacklogKill, NothingQueuedIsLostAndLittleIsSentTwice)
{
    // Queued while the server is down; killed with most of them on disk only.
    start();
    ASSERT_TRUE(WaitFor([&] { return kiss.hasPendingConnections(); }));
    QTcpSocket *soundmodem = kiss.nextPendingConnection();
    for (int n = 0; n < Frames; ++n)
        soundmodem->write(KissFrame(n));
    ASSERT_TRUE(program.waitForOutputCount(": noradID=", Frames, 60000)) << program.output().count(": noradID=");
    RunEventsFor(300);
    kill();
    ASSERT_GT(segments().size(), 3);

    // Killed while sending, with segments being read back and deleted.
    ASSERT_TRUE(server.restart());
    start();
    ASSERT_TRUE(WaitFor([&] { return server.requests().size() >= Frames / 3; }, 30000));
    kill();
    // Killed again before it has counted what it holds.
    start();
    RunEventsFor(30);
    kill();

    start();
    ASSERT_TRUE(WaitFor([&] { return server.requests().size() >= Frames; }, 60000));
    RunEventsFor(500);
    QHash<int, int> taken;
    for (const RecordedRequest &request : server.requests())
        taken[NumberOf(request.body)] += 1;
    for (int n = 0; n < Frames; ++n)
        ASSERT_TRUE(taken.contains(n)) << "frame " << n << " was lost";
    // Only a post on its way at a kill, which the server took but the program had no time to note,
    // can go out again: at most UPLOAD_PARALLEL (4) per kill while sending.
    EXPECT_LE(server.requests().size() - Frames, 8);
    EXPECT_TRUE(WaitFor([&] { return segments().isEmpty(); })) << segments().join(' ').toStdString();
}

} // namespace
