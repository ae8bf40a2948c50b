#include "hexbytes.h"
#include "kiss/kissdeframer.h"
#include "kiss/kisslog.h"
#include "timeutil/clock.h"

#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimeZone>

namespace {

QString ReplayProgram()
{
    const QString bin = qEnvironmentVariable("TELLWICK_BIN", QCoreApplication::applicationDirPath() + "/../bin");
    return bin + QStringLiteral("/tellwick-replay");
}

// A KISS client that notes when each whole frame arrived.
struct Client {
    QTcpSocket socket;
    QByteArray bytes;
    KissDeframer deframer;
    QList<QByteArray> frames;
    QList<qint64> arrivalMs;
    QElapsedTimer clock;

    explicit Client(quint16 port)
    {
        clock.start();
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const QByteArray read = socket.readAll();
            bytes += read;
            for (const QByteArray &frame : deframer.feed(read).frames) {
                frames << frame;
                arrivalMs << clock.elapsed();
            }
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }
};

class ReplayTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        replay.kill();
        replay.waitForFinished();
    }

    // Starts the tool on a free port and returns that port (0 if it did not come up).
    quint16 start(const QByteArray &log, const QStringList &options)
    {
        station.write(QStringLiteral("pass.kss"), log);
        replay.start(ReplayProgram(), QStringList{station.file(QStringLiteral("pass.kss")), "--port", "0"} + options);
        if (!WaitFor([this] { return replay.canReadLine(); }))
            return 0;
        const QString line = QString::fromUtf8(replay.readLine());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(":(\\d+)\\s*$")).match(line);
        return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }

    TempStation station;
    QProcess replay;
};

TEST_F(ReplayTest, SendsTheDataFramesByteExactToEveryClient)
{
    const QByteArray a = Hex("C0 00 86 A2 40 40 40 40 60 9C 60 86 82 98 98 63 03 F0 41 C0");
    const QByteArray b = Hex("C0 00 DB DC DB DD 42 C0");
    const QByteArray c = Hex("C0 10 43 C0");
    const QByteArray log = TimestampFrame(1663590896789) + a + TimestampFrame(1663590896832) + b + c
        + TimestampFrame(1663590897000) + Hex("C0 06 01 C0"); // a parameter frame is not played
    const quint16 port = start(log, {"--speed", "0"});
    ASSERT_NE(port, 0) << replay.readAllStandardError().toStdString();

    const QByteArray expected = a + b + c;
    Client first(port);
    Client second(port);
    ASSERT_TRUE(WaitFor([&] { return first.bytes.size() >= expected.size() && second.bytes.size() >= expected.size(); }));
    RunEventsFor(100);
    EXPECT_EQ(first.bytes.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(second.bytes.toHex(' '), expected.toHex(' '));
}

// A day's log as the station writes it, with a received frame of command 0x09 in the middle: the
// frames behind it are still played.
TEST_F(ReplayTest, PlaysOnPastAReceivedFrameWithCommand9)
{
    ManualClock clock{QDateTime(QDate(2022, 9, 19), QTime(12, 0), QTimeZone::utc())};
    const QByteArray a = Hex("C0 00 41 C0");
    const QByteArray command9 = Hex("C0 09 00 01 02 C0");
    const QByteArray b = Hex("C0 00 42 DB DC C0");
    for (const QByteArray &rxData : {a, command9, b, a}) {
        ASSERT_EQ(AppendToKissLog(station.path() + u'/', QStringLiteral("AO-73"), QStringLiteral("N0CALL"),
                                  rxData, clock.now()).error, QString());
        clock.advanceMs(1);
    }
    const QByteArray log = station.read(QStringLiteral("AO-73/2022-09-19_n0call_ao-73.kss"));
    const quint16 port = start(log, {"--speed", "0"});
    ASSERT_NE(port, 0) << replay.readAllStandardError().toStdString();

    Client client(port);
    ASSERT_TRUE(WaitFor([&] { return client.frames.size() == 3; }));
    EXPECT_EQ(client.frames, (QList<QByteArray>{a, b, a}));
}

TEST_F(ReplayTest, KeepsTheRecordedGapsScaledBySpeed)
{
    const QByteArray frame = Hex("C0 00 41 C0");
    const quint64 t0 = 1663590896789;
    const QByteArray log = TimestampFrame(t0) + frame + TimestampFrame(t0 + 1000) + frame
        + TimestampFrame(t0 + 2000) + frame + TimestampFrame(t0 + 2500) + frame;
    const quint16 port = start(log, {"--speed", "10"});
    ASSERT_NE(port, 0) << replay.readAllStandardError().toStdString();

    Client client(port);
    ASSERT_TRUE(WaitFor([&] { return client.frames.size() == 4; }));
    // Recorded at 0, 1000, 2000 and 2500 ms; the schedule runs from the connection (made after the
    // client's clock started), so no frame comes before its time at ten times the speed, however
    // late a busy machine delivers it. The last one still comes well before the recording's own
    // 2500 ms: the gaps were scaled, not kept. (How closely the gaps are kept is a figure for a
    // benchmark, not a test on a shared machine.)
    const qint64 dueMs[] = {0, 100, 200, 250};
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(client.arrivalMs[i], dueMs[i]) << "frame " << i;
    EXPECT_LT(client.arrivalMs[3], 2500);
}

TEST_F(ReplayTest, LoopStartsOverAtTheEnd)
{
    const QByteArray a = Hex("C0 00 41 C0");
    const QByteArray b = Hex("C0 00 42 C0");
    const quint16 port = start(TimestampFrame(1000) + a + TimestampFrame(1100) + b, {"--speed", "10", "--loop"});
    ASSERT_NE(port, 0) << replay.readAllStandardError().toStdString();

    Client client(port);
    ASSERT_TRUE(WaitFor([&] { return client.frames.size() >= 5; }));
    EXPECT_EQ(client.frames.mid(0, 5), (QList<QByteArray>{a, b, a, b, a}));
    // The pause before starting over is 1 s scaled like the gaps.
    EXPECT_GE(client.arrivalMs[2] - client.arrivalMs[1], 80);
}

struct BadRun {
    const char *name;
    QByteArray log;
    QStringList options;
    int status;
    const char *message;
};

void PrintTo(const BadRun &run, std::ostream *os)
{
    *os << run.name;
}

class ReplayRefuses : public ReplayTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(ReplayRefuses, WithAClearMessageAndStatus)
{
    const BadRun run = GetParam();
    station.write(QStringLiteral("pass.kss"), run.log);
    replay.start(ReplayProgram(), QStringList{station.file(QStringLiteral("pass.kss"))} + run.options);
    ASSERT_TRUE(replay.waitForFinished(5000));
    EXPECT_EQ(replay.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replay.exitCode(), run.status);
    const QString stderrText = QString::fromUtf8(replay.readAllStandardError());
    EXPECT_TRUE(stderrText.contains(QString::fromUtf8(run.message))) << stderrText.toStdString();
}

const QByteArray GoodLog = TimestampFrame(1663590896789) + Hex("C0 00 41 C0"); // 15 bytes

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayRefuses,
    ::testing::Values(
        BadRun{"FrameBeforeTimestamp", Hex("C0 00 42 C0") + GoodLog, {"--port", "0"}, 2,
               "damaged at offset 0 (0x0)"},
        BadRun{"CutOff", GoodLog + GoodLog + Hex("C0 00 41"), {"--port", "0"}, 2, "damaged at offset 30 (0x1E)"},
        BadRun{"NoDataFrames", QByteArray(), {"--port", "0"}, 1, "holds no data frames"},
        BadRun{"NoPort", GoodLog, {}, 1, "--port"},
        BadRun{"BadSpeed", GoodLog, {"--port", "0", "--speed", "-1"}, 1, "--speed"},
        BadRun{"BadBind", GoodLog, {"--port", "0", "--bind", "example"}, 1, "--bind"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
