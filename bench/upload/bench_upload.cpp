// Posts N requests through HttpUploader one after another, as the send cycle does, to a local
// HTTP server that answers at once; prints requests per second and the TCP connections used.
#include "upload/headerblocks.h"
#include "httptestserver.h"
#include "upload/httpuploader.h"
#include "upload/requestbody.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the request count; text that is not a number gives 0 and ends in the
    // usage line.
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    if (total <= 0) {
        QTextStream(stderr) << "usage: bench_upload [REQUESTS]" << Qt::endl;
        return 2;
    }

    HttpTestServer server;
    // Every request gets a 201 at once, so the timing is mostly the uploader's own work.
    server.setReply(HttpTestReply::Status(201));
    HttpUploader uploader;
    const QByteArray body =
        BuildRequestBody({QStringLiteral("43666"), QStringLiteral("N0CALL"), QStringLiteral("13.40"),
                          QStringLiteral("52.52"), QStringLiteral("9C94A6").repeated(40)},
                         QStringLiteral("2022-09-19T14:05:09.123Z"))
            .toUtf8();

    int answered = 0;
    int accepted = 0;
    QElapsedTimer elapsed;
    // Each answer posts the next request, so only one is ever open, as in the send cycle; every
    // answer counts toward total whatever its outcome, but only a complete one with an Ok verdict
    // is accepted.
    QObject::connect(&uploader, &HttpUploader::answered, &app, [&](const HttpAnswer &answer) {
        if (answer.state == HttpAnswer::Complete && VerdictOf(answer.status) == UploadVerdict::Ok)
            ++accepted;
        if (++answered < total)
            uploader.post(server.url(QStringLiteral("/upload")), body, TelemetryServerHeaders);
        else
            app.quit();
    });
    // Timing starts just before the first post, leaving server and body setup out.
    elapsed.start();
    uploader.post(server.url(QStringLiteral("/upload")), body, TelemetryServerHeaders);
    app.exec();

    // Requests per second is total over this wall time, e.g. 5000 in 2.5 s gives 2000.
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    QTextStream(stdout) << "requests:        " << total << " (" << accepted << " accepted)\n"
                        << "seconds:         " << QString::number(seconds, 'f', 3) << '\n'
                        << "requests/second: " << QString::number(total / seconds, 'f', 0) << '\n'
                        << "TCP connections: " << server.connectionCount() << Qt::endl;
    // Exit 1 when any answer was not accepted.
    return accepted == total ? 0 : 1;
}
