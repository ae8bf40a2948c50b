// Floods the real program with small KISS frames and prints what it logged, how long its event
// loop stalled, how long it took to end after SIGTERM and its peak memory.
#include "floodrun.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption seconds("seconds", "How long to flood (default 30).", "S", "30");
    const QCommandLineOption rate("rate", "Frames per second (default 5000).", "N", "5000");
    const QCommandLineOption window("window", "Run the window on the offscreen platform, not --headless.");
    const QCommandLineOption program("program", "The tellwick binary (default: beside this one).", "PATH",
                                     QCoreApplication::applicationDirPath() + "/tellwick");
    parser.addOptions({seconds, rate, window, program});
    parser.process(app);

    FloodOptions options;
    options.program = parser.value(program);
    options.seconds = qMax(1, parser.value(seconds).toInt());
    options.framesPerSecond = qMax(1, parser.value(rate).toInt());
    options.window = parser.isSet(window);
    FloodRun run(options);
    QObject::connect(&run, &FloodRun::done, &app, &QCoreApplication::exit);
    if (!run.start()) {
        qCritical("bench_flood: cannot start %s", qPrintable(options.program));
        return 2;
    }
    return app.exec();
}
