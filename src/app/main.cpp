// Tellwick: receives a soundmodem's KISS frames, logs them, forwards them as telemetry and tracks
// the satellite. With --headless the same station runs without a window.
#include "app/logupload.h"
#include "app/stationcheck.h"
#include "common/commandline.h"
#include "timeutil/clock.h"
#include "station/confinit.h"
#include "app/headless.h"
#include "window/mainwindow.h"
#include "window/newstationdialog.h"
#include "app/signalwatch.h"
#include "station/station.h"
#include "station/stationdir.h"
#include "station/stationlock.h"
#include "station/stationview.h"
#include "passes/unattended.h"
#include "statuspage/statuspage.h"
#include "upload/refusedrequests.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Shared by the headless start-up error and the window's file-error boxes, so both name the same
// missing file.
const QString NoConfText = QStringLiteral("conf.ini not found");

// What the command line asks for besides the station's own options.
struct ProgramOptions {
    // main later overwrites stationDir with the located directory and fills defaultLogDir; the
    // parser only gives what --station-dir said.
    StationOptions station;
    bool headless = false;
    QString initDir;    // write a new conf.ini there and end
    bool initStatusPage = false; // with the status page and a new token in it
    QString statusHttp; // ADDRESS:PORT of the status page, before STATUS_HTTP
    bool resendRefused = false; // put the refused uploads back in the queue and end
    bool check = false;         // check the station, change nothing, and end
    bool uploadLog = false;     // forward the frames of the KISS logs named and end
    // The positional arguments; ParseOptions accepts them only together with --upload-log.
    QStringList logFiles;
    // Empty unless --norad was given; it goes to LogUpload alongside the --satellite name, not
    // instead of it.
    QString norad;
    bool newToken = false; // print a token for STATUS_TOKEN and end
};

// How a start of the station with the window went.
enum class Start { Started, NoConf, InUse };

// Whether the program can do without a display: then it must not open a connection to one.
bool NeedsNoWindow(int argc, char **argv)
{
    // Options that end before any window or run headless; help and version are here because the
    // parser answers them, and they need no display either.
    static const QByteArrayList windowless = {"--headless", "--init", "--status-page", "--resend-refused", "--check",
                                              "--upload-log", "--new-token", "--help", "-h", "-?",
                                              "--help-all", "--version", "-v"};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Only the part before '=' is compared, so "--init=/srv/st" matches "--init" as well as
        // "--init /srv/st" does.
        if (windowless.contains(argument.split('=').first()))
            return true;
    }
    // With none of them, main makes a QApplication, which opens the display connection.
    return false;
}

// Returns an exit status when the program must end now (an answered help or version request, or a
// usage error); otherwise nullopt, with `program` filled.
std::optional<int> ParseOptions(const QCoreApplication &app, ProgramOptions &program)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Satellite ground station: KISS frames in, telemetry out.\n"
        "The station directory is --station-dir, else the program's directory when it holds conf.ini,\n"
        "else the user's configuration directory (~/.config/tellwick)."));
    const QCommandLineOption stationDir(QStringLiteral("station-dir"),
        QStringLiteral("Directory holding conf.ini, sat_app.ini and the debug reports."), QStringLiteral("DIR"));
    const QCommandLineOption headless(QStringLiteral("headless"),
        QStringLiteral("Run without a window; the event log and the frame list go to standard output."));
    const QCommandLineOption init(QStringLiteral("init"),
        QStringLiteral("Write a commented conf.ini for a new station into DIR and end (an existing one is kept)."),
        QStringLiteral("DIR"));
    const QCommandLineOption statusPage(QStringLiteral("status-page"),
        QStringLiteral("With --init: switch the status page on in the new conf.ini (127.0.0.1:8073), with a new random "
                       "STATUS_TOKEN."));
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
    const QCommandLineOption statusHttp(QStringLiteral("status-http"),
        QStringLiteral("Serve the read-only status page on ADDRESS:PORT (127.0.0.1:8073; other addresses need STATUS_TOKEN)."),
        QStringLiteral("ADDRESS:PORT"));
    const QCommandLineOption resendRefused(QStringLiteral("resend-refused"),
        QStringLiteral("Put the uploads the server refused (upload-refused/) back in the upload queue, once their cause "
                       "is mended, and end; they go out at the next start."));
    const QCommandLineOption check(QStringLiteral("check"),
        QStringLiteral("Check each part of the station without changing anything, say how to mend what is wrong, and end "
                       "(exit status 0 ready, 1 warnings, 2 problems)."));
    const QCommandLineOption uploadLog(QStringLiteral("upload-log"),
        QStringLiteral("Forward the frames of the KISS log files named after the options, with their recorded times, "
                       "through the station's upload queue, and end; FILE.uploaded remembers how far each got."));
    const QCommandLineOption norad(QStringLiteral("norad"),
        QStringLiteral("With --upload-log: the NORAD number of the logged frames' satellite."), QStringLiteral("N"));
    parser.addPositionalArgument(QStringLiteral("FILE.kss"), QStringLiteral("With --upload-log: the KISS log files."),
                                 QStringLiteral("[FILE.kss...]"));
    const QCommandLineOption newToken(QStringLiteral("new-token"),
        QStringLiteral("Print a random token for STATUS_TOKEN (the status page on the network) and end."));
    parser.addOptions({stationDir, headless, init, statusPage, tcpClient, noFilter, suppress, allowUpload, satellite, followPasses,
                       statusHttp, resendRefused, check, uploadLog, norad, newToken});
    // Whatever AnswerCommandLine yields is passed up unchanged and becomes main's return value.
    if (const auto answered = AnswerCommandLine(parser, app.arguments()))
        return answered;
    program.uploadLog = parser.isSet(uploadLog);
    program.logFiles = parser.positionalArguments();
    program.norad = parser.value(norad);
    // Files and --upload-log must come together: --upload-log with no file is refused here, and
    // files without --upload-log are refused just below.
    if (program.uploadLog && program.logFiles.isEmpty())
        return UsageError(parser, QStringLiteral("--upload-log needs the KISS log files to forward."));
    if (!program.uploadLog && !parser.positionalArguments().isEmpty())
        return UsageError(parser, QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));

    StationOptions &options = program.station;
    options.stationDir = parser.value(stationDir);
    options.tcpClient = parser.isSet(tcpClient);
    options.noFilter = parser.isSet(noFilter);
    options.suppressOutput = parser.isSet(suppress);
    options.allowUpload = parser.isSet(allowUpload);
    options.satellite = parser.value(satellite);
    options.followPasses = parser.isSet(followPasses);
    program.headless = parser.isSet(headless);
    program.initDir = parser.value(init);
    program.initStatusPage = parser.isSet(statusPage);
    // --status-page only alters the conf.ini that --init writes, so on its own it is a usage error
    // rather than silently ignored.
    if (program.initStatusPage && program.initDir.isEmpty())
        return UsageError(parser, QStringLiteral("--status-page goes with --init."));
    program.statusHttp = parser.value(statusHttp);
    program.resendRefused = parser.isSet(resendRefused);
    program.check = parser.isSet(check);
    program.newToken = parser.isSet(newToken);
    return std::nullopt;
}

// Exit status 0 when WriteNewConf reports no error; otherwise 1, with the error on standard error
// and nothing printed to standard output.
int InitStation(const QString &dir, bool statusPage)
{
    NewStation station;
    // Without --status-page the token keeps the NewStation default and the printed hint about the
    // page is left out.
    if (statusPage)
        station.statusToken = NewStatusToken();
    const QString error = WriteNewConf(dir, station);
    if (!error.isEmpty()) {
        QTextStream(stderr) << "tellwick: " << error << Qt::endl;
        return 1;
    }
    // Made absolute so the printed start command works from any working directory; "--init st" run
    // in /home/op prints /home/op/st.
    const QString path = QDir(dir).absolutePath();
    QTextStream(stdout) << "Wrote " << QDir(path).filePath(QStringLiteral("conf.ini"))
                        << "; set MYCALL, QTH_LAT, QTH_LONG, SERVER and TLEFILE (the element sets of your "
                           "satellites) there, and TCP_SERVER and TCP_PORT to the soundmodem's KISS port; then start: "
                           "tellwick --station-dir "
                        << path << Qt::endl
                        << "Frames are forwarded to SERVER while \"allow data transfer\" is ticked: the service "
                           "ticks it (--allow-upload); for the window set ALLOW_UPLOAD = ON there."
                        << Qt::endl;
    if (statusPage)
        QTextStream(stdout) << "The status page will serve http://127.0.0.1:8073/ and ask for the STATUS_TOKEN written there."
                            << Qt::endl;
    return 0;
}

// The status page, once the station has started and its settings are known. Whether it serves or
// why not goes to the event log; a refusal goes to standard error too.
void StartStatusPage(StatusPage &page, Station &station, const Unattended &unattended, const QString &optionAddress)
{
    const UnattendedSettings &settings = unattended.settings();
    // Weighs conf.ini's STATUS_HTTP, STATUS_TOKEN and STATUS_HOSTS against the --status-http
    // value; with neither settings nor an error the page stays off and nothing is logged.
    StatusPageChoice choice = ChooseStatusPage(settings.StatusHttp, settings.StatusToken, optionAddress,
                                                     settings.StatusHosts);
    QString error = choice.error;
    if (choice.settings && error.isEmpty()) {
        // An empty one stays empty: the page then names what is missing.
        const QString dir = station.view().stationDir();
        // The certificate and key names are resolved by StationFilePath against the station
        // directory before the page starts.
        choice.settings->tlsCertificateFile = StationFilePath(dir, settings.StatusTlsCert.trimmed());
        choice.settings->tlsKeyFile = StationFilePath(dir, settings.StatusTlsKey.trimmed());
        error = page.start(*choice.settings);
    }
    // An error from the choice and one from page.start take the same path: standard error and the
    // event log.
    if (!error.isEmpty()) {
        QTextStream(stderr) << "tellwick: " << error << Qt::endl;
        station.logEvent(error);
    } else if (choice.settings) {
        station.logEvent(page.startLine());
    }
}

// Takes the station directory's lock before anything there is touched. False when another program
// holds it: `inUse` says which. A directory that cannot hold a lock file is used all the same.
bool LockStation(StationLock &lock, QString &inUse)
{
    // lock.path() is the lock file; the directory tested is the one that holds it.
    if (!QFileInfo(QFileInfo(lock.path()).path()).isDir())
        return true; // nothing there yet to guard; the new station's lock is taken once it is written
    const StationLock::Result result = lock.take();
    // The warning goes to standard error only, and the caller goes on.
    if (result.outcome == StationLock::Outcome::NotPossible)
        QTextStream(stderr) << "tellwick: the station directory is not locked: " << result.text << Qt::endl;
    // Every outcome except HeldByAnother lets the caller go on; only that one fills `inUse`.
    if (result.outcome != StationLock::Outcome::HeldByAnother)
        return true;
    inUse = result.text;
    return false;
}

// Takes no lock: the check changes nothing. The finished handler prints each line and the verdict,
// and the status it passes to exit becomes the value of app.exec().
int CheckStation(QCoreApplication &app, const QString &stationDir, const QString &satellite, const Clock &clock)
{
    StationCheck check(stationDir, clock, satellite);
    QObject::connect(&check, &StationCheck::finished, &app, [](const QList<CheckLine> &lines) {
        QTextStream out(stdout);
        for (const CheckLine &line : lines)
            out << CheckLineText(line) << '\n';
        out << VerdictText(lines) << Qt::endl;
        QCoreApplication::exit(ExitStatusOf(lines));
    });
    check.run();
    return app.exec();
}

// Forwards logged frames through the station's queue; the station must not run meanwhile.
int UploadLogs(QCoreApplication &app, const QString &stationDir, const ProgramOptions &program, const Clock &clock,
               StationLock &lock)
{
    // The lock comes before LogUpload is made, because the upload writes the station's backlog.
    QString inUse;
    if (!LockStation(lock, inUse)) {
        QTextStream(stderr) << "tellwick: stop the station first: " << inUse << Qt::endl;
        return 1;
    }
    // Both the --satellite name and the --norad number go in as given; LogUpload picks which one
    // counts.
    LogUpload upload(stationDir, clock, {program.logFiles, program.station.satellite, program.norad});
    SignalWatch signalWatch;
    // A termination request calls stop: records not yet sent stay in the backlog for the next run.
    QObject::connect(&signalWatch, &SignalWatch::terminateRequested, &upload, &LogUpload::stop);
    // Progress goes to standard error, so standard output carries only the final summary.
    QObject::connect(&upload, &LogUpload::progress, &app, [](const QString &line) { QTextStream(stderr) << line << Qt::endl; });
    QObject::connect(&upload, &LogUpload::finished, &app, [](const QString &summary, bool complete) {
        QTextStream(stdout) << summary << Qt::endl;
        // Status 0 only when every queued record was taken; a stopped or incomplete run ends with
        // 1.
        QCoreApplication::exit(complete ? 0 : 1);
    });
    // A failed start returns before the event loop, so `finished` is never awaited.
    if (const QString error = upload.start(); !error.isEmpty()) {
        QTextStream(stderr) << "tellwick: " << error << Qt::endl;
        return 1;
    }
    return app.exec();
}

// The station must not run meanwhile: its queue is written here.
int ResendRefusedUploads(const QString &stationDir, StationLock &lock)
{
    QString inUse;
    if (!LockStation(lock, inUse)) {
        QTextStream(stderr) << "tellwick: stop the station first: " << inUse << Qt::endl;
        return 1;
    }
    // A success is printed plainly to standard output; a failure goes to standard error with the
    // "tellwick: " prefix and status 1.
    const ResendResult result = ResendRefused(stationDir);
    QTextStream(result.ok ? stdout : stderr) << (result.ok ? "" : "tellwick: ") << result.text << Qt::endl;
    return result.ok ? 0 : 1;
}

int RunHeadless(QCoreApplication &app, Station &station, Unattended &unattended, const Clock &clock,
                const StationLocation &location, StationLock &lock)
{
    QString inUse;
    if (!LockStation(lock, inUse)) {
        QTextStream(stderr) << "tellwick: " << inUse << Qt::endl;
        return 1;
    }
    Headless headless(station, unattended, clock);
    // A false startUp is reported as a missing conf.ini; with searched = {"/opt/tw",
    // "/home/op/.config/tellwick"} the message lists "/opt/tw/conf.ini,
    // /home/op/.config/tellwick/conf.ini".
    if (!station.startUp()) {
        QStringList looked;
        for (const QString &dir : location.searched)
            looked.append(QDir(dir).filePath(QStringLiteral("conf.ini")));
        QTextStream(stderr) << NoConfText << "\n(looked for " << looked.join(QStringLiteral(", ")) << ")\n"
                            << "To set up a station there: tellwick --init " << location.dir << Qt::endl;
        return 1;
    }
    return app.exec();
}

// A message the program ends with, status 1, once the operator has read it.
void ShowFinalMessage(QMessageBox *box)
{
    // The box has no parent, so it is deleted when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Any button, and closing the box, emit finished, so every answer ends the program with status
    // 1.
    QObject::connect(box, &QMessageBox::finished, [] { QCoreApplication::exit(1); });
    // open() returns at once; the event loop keeps running until the box is answered.
    box->open();
}

void ShowStationInUse(const QString &inUse)
{
    QTextStream(stderr) << "tellwick: " << inUse << Qt::endl;
    // The same text goes to standard error too, for a start without anyone at the screen.
    ShowFinalMessage(new QMessageBox(QMessageBox::Warning, QStringLiteral("Tellwick: station in use"),
                                     QStringLiteral("Tellwick is already running on this station: %1.").arg(inUse),
                                     QMessageBox::Ok));
}

void ShowFileError(const QString &text)
{
    // Both Ok and Cancel end the program, because ShowFinalMessage reacts to any answer.
    ShowFinalMessage(new QMessageBox(QMessageBox::Critical, QStringLiteral("File Error"), text,
                                     QMessageBox::Ok | QMessageBox::Cancel));
}

// Without conf.ini the window offers to write one and then starts the station on it with `start`.
// Turned down, it says that nothing was written, and the program ends.
void OfferNewStation(const QString &dir, const std::function<Start()> &start, Station &station)
{
    // Heap-allocated with no parent and deleted on close.
    auto *dialog = new NewStationDialog(dir);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Captures `dir` by value, since the handler runs after OfferNewStation has returned.
    QObject::connect(dialog, &QDialog::rejected, [dir] {
        const QString text = QStringLiteral("No conf.ini was written: %1 is left as it was. To set up the station, "
                                            "start Tellwick again, or write a commented conf.ini with: tellwick --init %1")
                                 .arg(QDir::toNativeSeparators(dir));
        QTextStream(stderr) << "tellwick: " << text << Qt::endl;
        ShowFinalMessage(new QMessageBox(QMessageBox::Information, QStringLiteral("conf.ini not written"), text,
                                         QMessageBox::Ok));
    });
    // `start` is copied into the handler; `station` is captured by reference and lives in main,
    // beyond the event loop.
    QObject::connect(dialog, &QDialog::accepted, [dialog, dir, start, &station] {
        const NewStation answers = dialog->answers();
        const QString error = WriteNewConf(dir, answers);
        // Four outcomes: a write error shows NoConfText with that error; a written file that still
        // fails startUp shows NoConfText alone; InUse has already opened its own box; a start with
        // no element sets logs a hint.
        if (!error.isEmpty())
            ShowFileError(NoConfText + u'\n' + error);
        else if (const Start started = start(); started == Start::NoConf)
            ShowFileError(NoConfText);
        else if (started == Start::Started && answers.elementSets.isEmpty())
            station.logEvent(NoElementSetsYetLine());
    });
    dialog->open();
}

int RunWindow(QApplication &app, Station &station, Unattended &unattended, const StationLocation &location,
              StationLock &lock)
{
    MainWindow window(station);
    window.addUnattendedItems(unattended);
    // Closing the window cleans the station up; the program ends once that has finished (the
    // soundmodem gets its grace time from the event loop), not as the last window goes.
    app.setQuitOnLastWindowClosed(false);
    // Station::cleanedUp is the only quit path once the window has been shown, apart from the
    // final message boxes.
    QObject::connect(&station, &Station::cleanedUp, &app, &QCoreApplication::quit);
    // The window stays hidden until start-up has finished, so a missing conf.ini shows only the
    // new-station dialog.
    QObject::connect(&station, &Station::startUpFinished, &window, &MainWindow::show);
    SignalWatch signalWatch;
    QObject::connect(&signalWatch, &SignalWatch::reportRequested, &station, &Station::writeDebugReport);
    // Until a station has started there is nothing to close: a termination request just ends.
    bool started = false;
    // `started` and `window` live in this frame, which outlasts app.exec(), so the references stay
    // valid for every signal.
    QObject::connect(&signalWatch, &SignalWatch::terminateRequested, &window, [&started, &window] {
        if (started)
            window.close();
        else
            QCoreApplication::exit(1);
    });
    // A station in use is told, and the program ends once that is read.
    const auto start = [&started, &station, &lock] {
        QString inUse;
        if (!LockStation(lock, inUse)) {
            ShowStationInUse(inUse);
            return Start::InUse;
        }
        // Set here so the termination handler knows whether there is a station to close through
        // the window or only a program to end.
        started = station.startUp();
        return started ? Start::Started : Start::NoConf;
    };
    // InUse has already shown its box and Started shows the window on startUpFinished; only NoConf
    // needs the dialog, which calls `start` again after writing.
    if (start() == Start::NoConf)
        OfferNewStation(location.dir, start, station);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Decided from the raw argv, since the kind of application object depends on it and must exist
    // before any parsing.
    const bool windowless = NeedsNoWindow(argc, argv);
    // No organisation name: the user's configuration directory is then ~/.config/tellwick.
    QCoreApplication::setApplicationName(QStringLiteral("tellwick"));
    // Only a QApplication connects to a display; the windowless modes never make one.
    std::unique_ptr<QCoreApplication> app = windowless ? std::make_unique<QCoreApplication>(argc, argv)
                                                       : std::make_unique<QApplication>(argc, argv);
    ProgramOptions program;
    if (const auto answered = ParseOptions(*app, program))
        return *answered;
    // --init and --new-token end before the station directory is located; --init writes into its
    // own DIR.
    if (!program.initDir.isEmpty())
        return InitStation(program.initDir, program.initStatusPage);
    if (program.newToken) {
        QTextStream(stdout) << NewStatusToken() << Qt::endl;
        return 0;
    }

    // The order follows the --help text: --station-dir, else the program's directory when it holds
    // conf.ini, else the user's configuration directory.
    const StationLocation location =
        LocateStation(program.station.stationDir, QCoreApplication::applicationDirPath(), UserStationDir());
    program.station.stationDir = location.dir;
    program.station.defaultLogDir = location.defaultLogDir;
    if (location.userConfig)
        QTextStream(stdout) << "Station directory: " << location.dir << " (the user's configuration directory)"
                            << Qt::endl;
    // Declared before `station`, so C++ destroys it after the station.
    StationLock lock(location.dir); // released last, after the station has closed its files
    SystemClock clock;
    // --resend-refused, --check and --upload-log each end before a Station is built; only --check
    // runs without taking the lock.
    if (program.resendRefused)
        return ResendRefusedUploads(location.dir, lock);
    if (program.check)
        return CheckStation(*app, location.dir, program.station.satellite, clock);
    if (program.uploadLog)
        return UploadLogs(*app, location.dir, program, clock, lock);
    Station station(clock, program.station);
    EchoLogsToStdout(station);
    Unattended unattended(station.forPasses(), clock);
    StatusPage page(station.view(), unattended, clock);
    QObject::connect(&page, &StatusPage::eventLine, &station, &Station::logEvent);
    // The lambda captures main's locals by reference; they live until main returns, after
    // app.exec() has ended.
    QObject::connect(&station, &Station::startUpFinished, &unattended, [&] {
        unattended.start(program.station.followPasses);
        StartStatusPage(page, station, unattended, program.statusHttp);
    });
    // The cast relies on app being a QApplication: without --headless, NeedsNoWindow found none of
    // its options, because every other windowless one has returned earlier.
    return program.headless ? RunHeadless(*app, station, unattended, clock, location, lock)
                            : RunWindow(static_cast<QApplication &>(*app), station, unattended, location, lock);
}
