// Tellwick: receives a soundmodem's KISS frames, logs them, forwards them as telemetry and tracks
// the satellite. With --headless the same station runs without a window.
#include "timeutil/clock.h"
#include "app/headless.h"
#include "app/mainwindow.h"
#include "app/signalwatch.h"
#include "app/station.h"
#include "app/unattended.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {

const QString NoConfText = QStringLiteral("conf.ini not found");

bool WantsHeadless(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--headless")
            return true;
    }
    return false;
}

StationOptions ParseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Satellite ground station: KISS frames in, telemetry out."));
    parser.addHelpOption();
    const QCommandLineOption stationDir(QStringLiteral("station-dir"),
        QStringLiteral("Directory holding conf.ini, sat_app.ini and the debug reports (default: the program's directory)."),
        QStringLiteral("DIR"));
    const QCommandLineOption headless(QStringLiteral("headless"),
        QStringLiteral("Run without a window; the event log and the frame list go to standard output."));
    const QCommandLineOption tcpClient(QStringLiteral("tcp-client"), QStringLiteral("Start with \"TCP client\" ticked."));
    const QCommandLineOption noFilter(QStringLiteral("no-filter"),
        QStringLiteral("Start with \"filter if the satellite is not visible\" cleared."));
    const QCommandLineOption suppress(QStringLiteral("suppress-output"), QStringLiteral("Start with \"suppress output\" ticked."));
    const QCommandLineOption allowUpload(QStringLiteral("allow-upload"),
        QStringLiteral("Tick \"allow data transfer\" again after every satellite selection."));
    const QCommandLineOption satellite(QStringLiteral("satellite"),
        QStringLiteral("Select NAME at start-up instead of the first satellite."), QStringLiteral("NAME"));
    const QCommandLineOption followPasses(QStringLiteral("follow-passes"),
        QStringLiteral("Choose the catalogue's satellite that is up, pass after pass."));
    parser.addOptions({stationDir, headless, tcpClient, noFilter, suppress, allowUpload, satellite, followPasses});
    parser.process(app);

    StationOptions options;
    options.stationDir = parser.value(stationDir);
    options.tcpClient = parser.isSet(tcpClient);
    options.noFilter = parser.isSet(noFilter);
    options.suppressOutput = parser.isSet(suppress);
    options.allowUpload = parser.isSet(allowUpload);
    options.satellite = parser.value(satellite);
    options.followPasses = parser.isSet(followPasses);
    return options;
}

int RunHeadless(QCoreApplication &app, Station &station, Unattended &unattended)
{
    Headless headless(station);
    unattended.enableStatusLine();
    QObject::connect(&unattended, &Unattended::statusLine, &app,
                     [](const QString &line) {
                         std::printf("%s\n", qPrintable(line));
                         std::fflush(stdout);
                     });
    if (!station.startUp()) {
        std::fprintf(stderr, "%s\n(looked for %s)\n", qPrintable(NoConfText), qPrintable(station.confPath()));
        return 1;
    }
    return app.exec();
}

int RunWindow(QApplication &app, Station &station, Unattended &unattended)
{
    MainWindow window(station);
    window.addUnattendedItems(unattended);
    QObject::connect(&station, &Station::startUpFinished, &window, &MainWindow::show);
    SignalWatch signalWatch;
    QObject::connect(&signalWatch, &SignalWatch::terminateRequested, &window, &MainWindow::close);
    QObject::connect(&signalWatch, &SignalWatch::reportRequested, &station, &Station::writeDebugReport);
    if (!station.startUp()) {
        auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("File Error"), NoConfText,
                                    QMessageBox::Ok | QMessageBox::Cancel);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, &app, [] { QCoreApplication::exit(1); });
        box->open();
    }
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    const bool headless = WantsHeadless(argc, argv);
    std::unique_ptr<QCoreApplication> app = headless ? std::make_unique<QCoreApplication>(argc, argv)
                                                     : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tellwick"));
    const StationOptions options = ParseOptions(*app);
    SystemClock clock;
    Station station(clock, options);
    EchoLogsToStdout(station);
    Unattended unattended(station, clock);
    QObject::connect(&station, &Station::startUpFinished, &unattended,
                     [&unattended, &options] { unattended.start(options.followPasses); });
    return headless ? RunHeadless(*app, station, unattended)
                    : RunWindow(static_cast<QApplication &>(*app), station, unattended);
}
