// Upload throughput against a local HTTP server.
//   bench_upload [REQUESTS]   the uploader alone, one request after another, answered at once
//   bench_upload --latency [DELAY...]
//                             the dispatcher (queue, parallel posts, team copies) with N = 1,000
//                             queued requests and a server answering after 0, 100 and 250 ms
#include "upload/headerblocks.h"
#include "httptestserver.h"
#include "timeutil/clock.h"
#include "upload/httpuploader.h"
#include "upload/requestbody.h"
#include "upload/uploaddispatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

QByteArray SampleBody()
{
    return BuildRequestBody({QStringLiteral("43666"), QStringLiteral("N0CALL"), QStringLiteral("13.40"),
                             QStringLiteral("52.52"), QStringLiteral("9C94A6").repeated(40)},
                            QStringLiteral("2022-09-19T14:05:09.123Z"))
        .toUtf8();
}

int UploaderAlone(QCoreApplication &app, int total)
{
    HttpTestServer server;
    server.setReply(HttpTestReply::Status(201));
    HttpUploader uploader;
    const QByteArray body = SampleBody();
    int answered = 0;
    int accepted = 0;
    QElapsedTimer elapsed;
    QObject::connect(&uploader, &HttpUploader::answered, &app, [&](const HttpAnswer &answer) {
        if (answer.state == HttpAnswer::State::Complete && VerdictOf(answer.status) == UploadVerdict::Ok)
            ++accepted;
        if (++answered < total)
            uploader.post(server.url(QStringLiteral("/upload")), body, TelemetryServerHeaders);
        else
            app.quit();
    });
    elapsed.start();
    uploader.post(server.url(QStringLiteral("/upload")), body, TelemetryServerHeaders);
    app.exec();

    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    QTextStream(stdout) << "requests:        " << total << " (" << accepted << " accepted)\n"
                        << "seconds:         " << QString::number(seconds, 'f', 3) << '\n'
                        << "requests/second: " << QString::number(total / seconds, 'f', 0) << '\n'
                        << "TCP connections: " << server.connectionCount() << Qt::endl;
    return accepted == total ? 0 : 1;
}

struct LatencyCase {
    int delayMs;
    int parallel;
    bool team;
};

// Frames (queued requests) per second until the queue is empty, woken by a 50 ms tick.
double FramesPerSecond(QCoreApplication &app, const LatencyCase &c, int total)
{
    HttpTestReply slow = HttpTestReply::Status(201);
    slow.delayMs = c.delayMs;
    HttpTestServer server;
    HttpTestServer team;
    server.setReply(slow);
    team.setReply(slow);
    DispatchSettings settings;
    settings.serverUrl = server.url(QStringLiteral("/upload"));
    settings.reportUrls.insert(QStringLiteral("43666"), team.url(QStringLiteral("/receiver.php?")));
    settings.parallel = c.parallel;
    SystemClock clock;
    UploadDispatcher dispatcher(clock, settings);
    const QString body = QString::fromUtf8(SampleBody());
    const QString norad = c.team ? QStringLiteral("43666") : QStringLiteral("11111");
    for (int i = 0; i < total; ++i)
        dispatcher.enqueue(body, norad);

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dispatcher, [&] {
        dispatcher.pump();
        if (dispatcher.queue().count() == 0)
            app.quit();
    });
    QObject::connect(&dispatcher, &UploadDispatcher::queueChanged, &app, [&] {
        if (dispatcher.queue().count() == 0)
            app.quit();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    tick.start(50);
    dispatcher.pump();
    app.exec();
    return total / (double(elapsed.nsecsElapsed()) / 1e9);
}

// `delays`: the answer delays to run, all when empty.
int Latency(QCoreApplication &app, const QList<int> &delays)
{
    constexpr int Total = 1000;
    const LatencyCase cases[] = {{0, 4, false},   {0, 4, true},   {100, 1, false}, {100, 4, false},
                                 {100, 4, true},  {250, 4, false}, {250, 4, true}};
    QTextStream out(stdout);
    out << "answer after | in flight | team copy | frames/s (N = " << Total << ")\n";
    for (const LatencyCase &c : cases) {
        if (!delays.isEmpty() && !delays.contains(c.delayMs))
            continue;
        const double rate = FramesPerSecond(app, c, Total);
        out << QStringLiteral("%1 ms | %2 | %3 | %4\n")
                   .arg(c.delayMs, 6)
                   .arg(c.parallel, 9)
                   .arg(c.team ? QStringLiteral("yes") : QStringLiteral("no"), 9)
                   .arg(QString::number(rate, 'f', 1), 8);
        out.flush();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--latency")) {
        QList<int> delays;
        for (int i = 2; i < argc; ++i)
            delays.append(QString::fromLocal8Bit(argv[i]).toInt());
        return Latency(app, delays);
    }
    const int total = mode.isEmpty() ? 5000 : mode.toInt();
    if (total <= 0) {
        QTextStream(stderr) << "usage: bench_upload [REQUESTS | --latency [DELAY_MS...]]" << Qt::endl;
        return 2;
    }
    return UploaderAlone(app, total);
}
