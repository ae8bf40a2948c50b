// bench_frames: the cost of one frame end to end (deframe, display, log record, labels, frame list)
// with the real window on the offscreen platform, early in a run and after many frames, and the
// memory in use. Frames come from a real KISS server over TCP, as a soundmodem sends them.
#include "timeutil/clock.h"
#include "window/mainwindow.h"
#include "station/station.h"
#include "station/stationview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

const QByteArray Frame = QByteArray::fromHex("C00086A24040404060A8AE62A682A86303F000001FB80000DBDC1518181554573153415420626561636F6EC0");

// Runs the event loop until the station has taken `packets` frames.
void WaitForPackets(const Station &station, qint64 packets)
{
    while (station.view().counters().received < packets)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Sends `count` frames in chunks and returns the time per frame in microseconds.
double TimeFrames(QTcpSocket &peer, const Station &station, int count)
{
    constexpr int Chunk = 50;
    QElapsedTimer timer;
    timer.start();
    for (int sent = 0; sent < count; sent += Chunk) {
        peer.write(Frame.repeated(std::min(Chunk, count - sent)));
        peer.flush();
        WaitForPackets(station, station.view().counters().received + std::min(Chunk, count - sent));
    }
    return timer.nsecsElapsed() / 1000.0 / count;
}

QString MemoryInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6).simplified());
    }
    return QStringLiteral("n/a");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // bench_frames [FRAMES] [--suppress-output]
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool suppress = args.contains(QStringLiteral("--suppress-output"));
    const int total = !args.isEmpty() && args.first().toInt() > 0 ? args.first().toInt() : 100000;

    QTemporaryDir dir;
    QTcpServer soundmodem;
    soundmodem.listen(QHostAddress::LocalHost);
    QDir(dir.path()).mkpath(QStringLiteral("logs"));
    QFile conf(dir.filePath(QStringLiteral("conf.ini")));
    conf.open(QIODevice::WriteOnly);
    conf.write("FILE_PATH = logs\r\nMYCALL = N0CALL\r\nTCP_SERVER = 127.0.0.1\r\nTCP_PORT = "
               + QByteArray::number(soundmodem.serverPort()) + "\r\n");
    conf.close();

    SystemClock clock;
    StationOptions options;
    options.stationDir = dir.path();
    options.noFilter = true; // every frame is shown and logged
    options.suppressOutput = suppress;
    Station station(clock, options);
    MainWindow window(station);
    QObject::connect(&station, &Station::startUpFinished, &window, &MainWindow::show);
    station.startUp();
    while (!soundmodem.hasPendingConnections())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QTcpSocket *peer = soundmodem.nextPendingConnection();

    constexpr int Sample = 1000;
    std::printf("frames end to end, window on the offscreen platform, %lld-byte frames%s\n",
                static_cast<long long>(Frame.size()), suppress ? ", output suppressed" : "");
    std::printf("%12s %14s %12s\n", "after", "us per frame", "memory");
    for (const int mark : {0, 10000, 100000}) {
        if (mark > total)
            break;
        const qint64 filler = mark - station.view().counters().received;
        if (filler > 0)
            TimeFrames(*peer, station, static_cast<int>(filler));
        const double perFrame = TimeFrames(*peer, station, Sample);
        std::printf("%12d %14.1f %12s\n", mark, perFrame, qPrintable(MemoryInUse()));
        std::fflush(stdout);
    }
    station.finalCleanUp();
    return 0;
}
