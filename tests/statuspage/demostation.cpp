/*
 * Sets up and runs a demo station for the browser test. It first starts tellwick-sink on a port
 * the system picks and reads that port from its standard output. It then writes the station
 * directory from the templates in demo/, with the placeholders replaced and a generated element
 * file added. Last it starts tellwick headless and takes the status page URL from its output.
 * start() must run before pageUrl() has a value; the destructor stops both processes whether or
 * not start() succeeded.
 */
#include "demostation.h"

#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// With TELLWICK_BIN unset the path is just '/' followed by the program name.
QString Bin(const QString &program)
{
    return qEnvironmentVariable("TELLWICK_BIN") + u'/' + program;
}

// A port nothing listens on now (the replay needs it written into the catalogue beforehand).
quint16 FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose an unused port. The probe closes when it goes out of scope,
    // leaving that port unused for the replay to take.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Reads the process's standard output until `pattern` matches; its first group, or empty.
QString WaitForLine(QProcess &process, const QRegularExpression &pattern, QByteArray &output)
{
    QString found;
    // Output is accumulated across polls, so a line that arrives in pieces still matches. The wait
    // ends early when the process exits, and after 15 seconds at most.
    WaitFor([&] {
        output += process.readAllStandardOutput();
        const QRegularExpressionMatch m = pattern.match(QString::fromUtf8(output));
        found = m.hasMatch() ? m.captured(1) : QString();
        return !found.isEmpty() || process.state() == QProcess::NotRunning;
    }, 15000);
    return found;
}

// Replaces every occurrence of each placeholder, in list order. It returns false when either file
// fails to open or the write is short.
bool Fill(const QString &from, const QString &to, const QList<std::pair<QByteArray, QByteArray>> &values)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = in.readAll();
    for (const auto &[key, value] : values)
        text.replace(key, value);
    return out.write(text) == text.size();
}

} // namespace

// The test is over: bounded waits are fine here. The program ends the replay it started.
DemoStation::~DemoStation()
{
    // Each still-running process gets terminate() and 10 seconds to end, then kill() and up to 5
    // seconds more.
    for (QProcess *process : {&program_, &sink_}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString DemoStation::start()
{
    // TELLWICK_SOURCE_DIR is a string literal from the build, joined to "/demo/" at compile time.
    const QString demo = QStringLiteral(TELLWICK_SOURCE_DIR "/demo/");
    const QDir station(dir_.path());
    QByteArray sinkOutput;
    // "--port 0" lets the sink pick its own port, which it then prints as "listening on
    // host:port".
    sink_.start(Bin(QStringLiteral("tellwick-sink")), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--out"),
                                                         station.filePath(QStringLiteral("sink.jsonl"))});
    const QString sinkPort = WaitForLine(sink_, QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)")), sinkOutput);
    if (sinkPort.isEmpty())
        return QStringLiteral("tellwick-sink did not start");
    // The KISS port must be chosen before the files are written, because the replay reads it from
    // the filled templates.
    const QList<std::pair<QByteArray, QByteArray>> values = {{"@KISS_PORT@", QByteArray::number(FreePort())},
                                                             {"@SINK_PORT@", sinkPort.toUtf8()},
                                                             {"@BIN@", qEnvironmentVariable("TELLWICK_BIN").toUtf8()}};
    // The chain stops at the first failing step: the logs directory, the copied pass, the two
    // filled templates, and the element file from make-elements.py, which must exit with 0.
    if (!station.mkdir(QStringLiteral("logs")) || !QFile::copy(demo + "pass.kss", station.filePath(QStringLiteral("pass.kss")))
        || !Fill(demo + "conf.ini.in", station.filePath(QStringLiteral("conf.ini")), values)
        || !Fill(demo + "sat_app.ini.in", station.filePath(QStringLiteral("sat_app.ini")), values)
        || QProcess::execute(QStringLiteral("python3"), {demo + "make-elements.py", QStringLiteral("--lon"), QStringLiteral("13.40"),
                                                         QStringLiteral("--out"), station.filePath(QStringLiteral("demo.tle"))}) != 0)
        return QStringLiteral("the demo station could not be written");
    // The status page is asked for on port 0 of localhost, so the real URL is known only from the
    // "Status page:" line.
    program_.start(Bin(QStringLiteral("tellwick")), {QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir_.path(),
                                                     QStringLiteral("--allow-upload"), QStringLiteral("--tcp-client"),
                                                     QStringLiteral("--status-http"), QStringLiteral("127.0.0.1:0")});
    QByteArray output;
    pageUrl_ = WaitForLine(program_, QRegularExpression(QStringLiteral("Status page: (http://\\S+)")), output);
    // On failure the last 2000 bytes of the program's output are added to the error text.
    return pageUrl_.isEmpty() ? QStringLiteral("tellwick named no status page: ") + QString::fromUtf8(output.right(2000)) : QString();
}
