// tellwick-sink: a local telemetry endpoint that checks and records the uploads Tellwick posts.
#include "common/commandline.h"
#include "sinkserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <optional>

namespace {

// Every failure in main exits with 2, after the message goes to stderr behind the tool's name.
int Fail(const QString &message)
{
    QTextStream(stderr) << "tellwick-sink: " << message << Qt::endl;
    return 2;
}

// Parses a decimal int and yields it only inside low to high, both ends included. Text that is not
// a number, overflows or is empty gives nullopt, e.g. NumberIn("600", 100, 599).
std::optional<int> NumberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Checks the options one by one and stops at the first failure. A writable --out file is confirmed
// before the server starts listening.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A telemetry endpoint on 127.0.0.1 that checks the form posts Tellwick sends as a telemetry database\n"
        "does: it answers 201 Created (or 400 Bad Request naming the fields at fault), prints one line per\n"
        "request and can record them as JSON lines. Posts go to --path; the same path without its final\n"
        "\"/\" is redirected there. --port 0 takes a free port; the first line printed names it."));
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("TCP port to listen on."), QStringLiteral("PORT")},
        {QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("ADDR"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("out"), QStringLiteral("Append one JSON object per request to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("status"), QStringLiteral("Answer valid posts with this status (default 201)."),
         QStringLiteral("CODE"), QStringLiteral("201")},
        {QStringLiteral("path"), QStringLiteral("Take posts at this path (default /api/telemetry/)."), QStringLiteral("PATH"),
         QStringLiteral("/api/telemetry/")},
        {QStringLiteral("redirect-status"),
         QStringLiteral("Redirect the path without its final \"/\" with this status (default 301)."), QStringLiteral("CODE"),
         QStringLiteral("301")},
        {QStringLiteral("satellites"),
         QStringLiteral("Take posts only for these catalogue numbers (comma-separated); others get 400, as a\n"
                        "database that does not know the satellite answers."),
         QStringLiteral("LIST")},
    });
    // When a status comes back, main exits with it and none of the options below are read.
    if (const auto answered = AnswerCommandLine(parser, app.arguments()))
        return *answered;

    SinkOptions options;
    const auto port = NumberIn(parser.value(QStringLiteral("port")), 0, 65535);
    // --port has no default value, so it must be given. 0 is accepted.
    if (!parser.isSet(QStringLiteral("port")) || !port)
        return Fail(QStringLiteral("--port PORT (0 to 65535) is required"));
    options.port = quint16(*port);
    // setAddress returns false for text that is not an IP address, e.g. the host name "localhost".
    if (!options.bind.setAddress(parser.value(QStringLiteral("bind"))))
        return Fail(QStringLiteral("--bind needs an IP address"));
    // Any status from 100 to 599 is accepted here, while the redirect status below must be in the
    // 3xx range.
    const auto status = NumberIn(parser.value(QStringLiteral("status")), 100, 599);
    if (!status)
        return Fail(QStringLiteral("--status needs an HTTP status from 100 to 599"));
    options.acceptStatus = *status;
    const auto moved = NumberIn(parser.value(QStringLiteral("redirect-status")), 300, 399);
    if (!moved)
        return Fail(QStringLiteral("--redirect-status needs an HTTP status from 300 to 399"));
    options.movedStatus = *moved;
    // The path is kept as Latin-1 bytes and must be absolute, so "api/telemetry/" is refused.
    options.path = parser.value(QStringLiteral("path")).toLatin1();
    if (!options.path.startsWith('/'))
        return Fail(QStringLiteral("--path must begin with \"/\""));
    // SkipEmptyParts turns "1,,2," into {"1", "2"}. Without --satellites the list is empty.
    options.satellites = parser.value(QStringLiteral("satellites")).split(u',', Qt::SkipEmptyParts);
    options.outPath = parser.value(QStringLiteral("out"));
    // The file is opened only to prove it can be appended to, and it closes at the end of this
    // block. An unwritable --out path is therefore reported before listening.
    if (!options.outPath.isEmpty()) {
        QFile out(options.outPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
            return Fail(QStringLiteral("cannot write %1: %2").arg(options.outPath, out.errorString()));
    }

    // On failure the message carries the server's own error text with the address and port asked
    // for.
    SinkServer sink(options);
    if (!sink.listen())
        return Fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(options.bind.toString()).arg(options.port).arg(sink.errorString()));
    // sink.port() is printed rather than options.port, so with --port 0 this first line names the
    // port the system picked.
    QTextStream(stdout) << "tellwick-sink listening on " << options.bind.toString() << ':' << sink.port()
                        << Qt::endl;
    return app.exec();
}
