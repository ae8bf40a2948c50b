// The status page under load beside a steady stream of frames: frames lost, how long the event
// loop was held, and the page's share of the program's CPU.
#include "pollrun.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // The last argument of each option is its default, which parser.value returns when the flag is
    // absent.
    const QCommandLineOption seconds("seconds", "Length of each phase (default 15).", "S", "15");
    const QCommandLineOption rate("rate", "Frames per second (default 100).", "N", "100");
    const QCommandLineOption clients("clients", "Clients polling /status.json (default 50).", "N", "50");
    const QCommandLineOption every("every", "Milliseconds between a client's requests (default 200).", "MS", "200");
    const QCommandLineOption program("program", "The tellwick binary (default: beside this one).", "PATH",
                                     QCoreApplication::applicationDirPath() + "/tellwick");
    parser.addOptions({seconds, rate, clients, every, program});
    parser.process(app);

    PollOptions options;
    options.program = parser.value(program);
    // toInt gives 0 for text that is not a number, so the clamps turn it into 1 second, 1 frame/s,
    // no clients, or 10 ms between requests.
    options.seconds = qMax(1, parser.value(seconds).toInt());
    options.framesPerSecond = qMax(1, parser.value(rate).toInt());
    options.clients = qMax(0, parser.value(clients).toInt());
    options.pollMs = qMax(10, parser.value(every).toInt());
    PollRun run(options);
    // The status done carries becomes the exit code that app.exec returns.
    QObject::connect(&run, &PollRun::done, &app, &QCoreApplication::exit);
    if (!run.start()) {
        qCritical("bench_statuspage: cannot start %s", qPrintable(options.program));
        // 2 marks a run that never started, apart from 1 for a run that lost frames or answers.
        return 2;
    }
    return app.exec();
}
