// tellwick-replay: a KISS TCP server that plays the data frames of a KISS log file to every client
// that connects, with the recorded gaps between frames.
#include "common/commandline.h"
#include "kiss/kisslogreader.h"
#include "replaysession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QTcpServer>
#include <QTextStream>

#include <cmath>
#include <optional>

namespace {

// ExitUsage covers bad options, an unreadable file, a log with no data frames and a port that
// cannot be taken. ExitDamagedLog is used only when ReadKissLog reports damage, so that case has
// its own exit status.
constexpr int ExitUsage = 1;
constexpr int ExitDamagedLog = 2;

// Writes the message to stderr after the tool's name and hands back the status, so main can report
// and exit in one return statement.
int Fail(int status, const QString &text)
{
    QTextStream(stderr) << "tellwick-replay: " << text << Qt::endl;
    return status;
}

// The parsed command line. `file` stays empty unless every check passed, `error` holds only the
// first problem found, and `answered` overrides both.
struct Arguments {
    QString file;
    QHostAddress bind;
    int port = -1;
    ReplayOptions options;
    QString error;
    std::optional<int> answered; // the exit status when --help, --version or a bad option ended it
};

// Every value is read before any is checked. The checks then run in a fixed order (file count,
// port, speed, bind address), and the first failure is the one reported.
Arguments ParseArguments(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves the data frames of a KISS log file (.kss) on a KISS TCP port, to every client that "
        "connects, with the recorded gaps between frames. With --loop the log starts over after a "
        "pause of 1 s (scaled like the gaps)."));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The KISS log file to play."));
    parser.addOption({QStringLiteral("port"), QStringLiteral("TCP port to listen on (0: any free port)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                      QStringLiteral("address"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("speed"),
                      QStringLiteral("Play X times as fast as recorded; 0 sends at once (default 1)."),
                      QStringLiteral("X"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("loop"), QStringLiteral("Start over at the end of the log.")});
    Arguments args;
    // When a status comes back, the other fields keep their defaults and main returns that status
    // before looking at anything else.
    args.answered = AnswerCommandLine(parser, app.arguments());
    if (args.answered)
        return args;
    const QStringList files = parser.positionalArguments();
    bool portOk = false;
    bool speedOk = false;
    // The C locale makes the parse independent of the user's number format, so "--speed 1.5"
    // always means one and a half.
    args.port = QLocale::c().toInt(parser.value(QStringLiteral("port")), &portOk);
    args.options.speed = QLocale::c().toDouble(parser.value(QStringLiteral("speed")), &speedOk);
    args.options.loop = parser.isSet(QStringLiteral("loop"));
    args.bind = QHostAddress(parser.value(QStringLiteral("bind")));
    // --port has no default, so it must be given. Text that parses but is out of range fails too,
    // e.g. "70000". 0 is accepted.
    if (files.size() != 1)
        args.error = QStringLiteral("give exactly one KISS log file (see --help)");
    else if (!parser.isSet(QStringLiteral("port")) || !portOk || args.port < 0 || args.port > 65535)
        args.error = QStringLiteral("--port needs a port number from 0 to 65535");
    else if (!speedOk || !std::isfinite(args.options.speed) || args.options.speed < 0)
        args.error = QStringLiteral("--speed needs a number of 0 or more");
    else if (args.bind.isNull())
        args.error = QStringLiteral("--bind needs an IP address");
    else
        args.file = files.first();
    return args;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tellwick-replay"));
    const Arguments args = ParseArguments(app);
    if (args.answered)
        return *args.answered;
    if (!args.error.isEmpty())
        return Fail(ExitUsage, args.error);

    QFile file(args.file);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(ExitUsage, QStringLiteral("cannot read %1: %2").arg(args.file, file.errorString()));
    // `log` lives in main until exec returns, so the connection lambda below can capture it and
    // `args` by reference.
    const KissLogContents log = ReadKissLog(file.readAll());
    if (!log.error.isEmpty())
        return Fail(ExitDamagedLog, QStringLiteral("%1 is damaged at offset %2 (0x%3): %4")
                                        .arg(args.file)
                                        .arg(log.errorOffset)
                                        .arg(QString::number(log.errorOffset, 16).toUpper(), log.error));
    // Refused because a session writes records_[0] as soon as it is constructed.
    if (log.records.isEmpty())
        return Fail(ExitUsage, QStringLiteral("%1 holds no data frames").arg(args.file));

    QTcpServer server;
    // The cast cannot truncate because ParseArguments kept the port within 0 to 65535.
    if (!server.listen(args.bind, quint16(args.port)))
        return Fail(ExitUsage, QStringLiteral("cannot listen on %1:%2: %3")
                                   .arg(args.bind.toString())
                                   .arg(args.port)
                                   .arg(server.errorString()));
    // The while loop drains every connection queued since the last signal. Each one gets its own
    // ReplaySession, parented to the server, so each client hears the log from its first frame on
    // its own schedule.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            new ReplaySession(socket, log.records, args.options, &server);
    });
    // serverPort() is printed rather than args.port, so with --port 0 this line names the port the
    // system picked.
    QTextStream(stdout) << "tellwick-replay: serving " << log.records.size() << " frames from " << args.file
                        << " on " << args.bind.toString() << ':' << server.serverPort() << Qt::endl;
    return app.exec();
}
