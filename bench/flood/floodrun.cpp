/*
 * Floods the program with KISS frames and measures its stalls. start() listens on a free local
 * port, writes the station directory and launches the program; when the program connects, the send
 * and probe timers start. sendDue writes the frames due at the chosen rate. Once a second, probe
 * sends SIGUSR1, and checkProbe polls every 2 ms until the debug report's stamp changes, recording
 * the wait as a stall. After sending, waitForLog holds off SIGTERM until the socket is drained and
 * the .kss logs hold every frame, or 30 s have passed; report then prints the figures when the
 * process exits.
 */
#include "floodrun.h"

#include "benchstation.h"
#include "kiss/kisslogreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpSocket>
#include <QTextStream>

#include <algorithm>
#include <csignal>

namespace {

constexpr int SendTickMs = 5;
constexpr int ProbeEveryMs = 1000;
constexpr int ProbeCheckMs = 2;
// The longest wait for the .kss records to catch up before SIGTERM is sent anyway.
constexpr int LogWaitMs = 30000;

// A small AX.25 UI frame carrying its sequence number.
QByteArray FrameOf(qint64 seq)
{
    // The sequence number is written in decimal without padding, so frames grow by a byte at each
    // power of ten.
    static const QByteArray header = QByteArray::fromHex("C00086A240404040609C60868298986303F0");
    return header + QByteArray::number(seq) + '\xC0';
}

} // namespace

FloodRun::FloodRun(const FloodOptions &options, QObject *parent) : QObject(parent), options_(options)
{
    sendTimer_.setInterval(SendTickMs);
    probeTimer_.setInterval(ProbeEveryMs);
    checkTimer_.setInterval(ProbeCheckMs);
    logTimer_.setInterval(100);
    connect(&sendTimer_, &QTimer::timeout, this, &FloodRun::sendDue);
    connect(&probeTimer_, &QTimer::timeout, this, &FloodRun::probe);
    connect(&checkTimer_, &QTimer::timeout, this, &FloodRun::checkProbe);
    connect(&logTimer_, &QTimer::timeout, this, &FloodRun::waitForLog);
    // Runs on any exit, including one before sending has finished.
    connect(&program_, &QProcess::finished, this, [this](int code) { report(code); });
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        peer_ = server_.nextPendingConnection();
        // The rate clock starts when the program connects, not at launch.
        sinceStart_.start();
        sendTimer_.start();
        probeTimer_.start();
    });
}

bool FloodRun::start()
{
    // Port 0 lets the system pick a free port, which is then written into conf.ini.
    if (!server_.listen(QHostAddress::LocalHost, 0) || !WriteBenchStation(dir_, server_.serverPort()))
        return false;
    QStringList args{"--station-dir", dir_.path(), "--tcp-client", "--no-filter"};
    if (options_.window)
        program_.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            return env;
        }());
    else
        args << "--headless";
    // The program's stdout is discarded; the results come from files in the station directory.
    program_.setStandardOutputFile(QProcess::nullDevice());
    program_.start(options_.program, args);
    return program_.waitForStarted();
}

// Sends what is due by now at the chosen rate, so a late timer catches up.
void FloodRun::sendDue()
{
    // Elapsed time is capped at the run length before it is scaled. At 5000 a second, a tick at 12
    // ms makes 60 frames due, and the total stops at 150,000 for the defaults.
    const qint64 due = std::min<qint64>(sinceStart_.elapsed(), options_.seconds * 1000LL)
        * options_.framesPerSecond / 1000;
    QByteArray bytes;
    for (; sent_ < due; ++sent_)
        bytes += FrameOf(sent_);
    peer_->write(bytes);
    if (sinceStart_.elapsed() >= options_.seconds * 1000LL)
        finishSending();
}

void FloodRun::probe()
{
    notePeakRss();
    // A probe still waiting for its report is not overlapped; on this tick only memory is sampled.
    if (probing_)
        return;
    // The stamp is taken before the signal, so any later change means a report was written.
    probeStampBefore_ = reportStamp();
    probing_ = true;
    sinceProbe_.start();
    ::kill(pid_t(program_.processId()), SIGUSR1);
    checkTimer_.start();
}

void FloodRun::checkProbe()
{
    // There is no timeout here: an unanswered probe keeps polling until finishSending stops the
    // timer.
    if (reportStamp() == probeStampBefore_)
        return;
    stallsMs_ << sinceProbe_.elapsed();
    probing_ = false;
    checkTimer_.stop();
}

void FloodRun::finishSending()
{
    sendTimer_.stop();
    probeTimer_.stop();
    checkTimer_.stop();
    waitingForLog_.start();
    logTimer_.start();
}

void FloodRun::waitForLog()
{
    // Waits until the socket has no bytes left to write and the logs hold every frame sent. After
    // 30 s the log condition gives way, but the socket must still be empty.
    if (peer_->bytesToWrite() > 0 || (recordsInLog() < sent_ && waitingForLog_.elapsed() < LogWaitMs))
        return;
    logTimer_.stop();
    notePeakRss();
    sinceTerm_.start();
    program_.terminate();
}

void FloodRun::report(int exitCode)
{
    std::sort(stallsMs_.begin(), stallsMs_.end());
    const qint64 worst = stallsMs_.isEmpty() ? -1 : stallsMs_.last();
    // For an even count, size/2 takes the upper middle value. Both figures are -1 when no probe
    // was answered.
    const qint64 median = stallsMs_.isEmpty() ? -1 : stallsMs_[stallsMs_.size() / 2];
    QTextStream(stdout) << (options_.window ? "window (offscreen)" : "headless") << ", "
                        << options_.framesPerSecond << " frames/s for " << options_.seconds << " s\n"
                        << "  frames sent:                " << sent_ << "\n"
                        << "  records in the .kss:        " << recordsInLog() << "\n"
                        << "  event-loop stall, longest:  " << worst << " ms (median " << median
                        << " ms, " << stallsMs_.size() << " probes)\n"
                        << "  SIGTERM to exit:            " << sinceTerm_.elapsed() << " ms (exit code "
                        << exitCode << ")\n"
                        << "  peak RSS (VmHWM):           " << peakRssKb_ / 1024 << " MB\n";
    // Success depends only on the record count matching what was sent, not on the exit code.
    emit done(recordsInLog() == sent_ ? 0 : 1);
}

qint64 FloodRun::recordsInLog() const
{
    qint64 records = 0;
    QDirIterator files(dir_.filePath("logs"), {"*.kss"}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            records += ReadKissLog(file.readAll()).records.size();
    }
    return records;
}

// When the newest debug report was last written (its name holds only the minute).
qint64 FloodRun::reportStamp() const
{
    const QFileInfoList reports =
        QDir(dir_.path()).entryInfoList({"debug_*.txt"}, QDir::Files, QDir::Time);
    // Entries are sorted newest first. Adding the size to the modification time means a rewrite in
    // the same millisecond still changes the stamp when the size differs.
    return reports.isEmpty() ? -1 : reports.first().lastModified().toMSecsSinceEpoch() + reports.first().size();
}

void FloodRun::notePeakRss()
{
    QFile status(QStringLiteral("/proc/%1/status").arg(program_.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peakRssKb_ = std::max(peakRssKb_, line.mid(6).trimmed().split(' ').first().toLongLong());
    }
}
