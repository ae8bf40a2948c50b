/*
 * Runs one benchmark against the program. It listens for the program's KISS connection on a free
 * port, starts the program with a temporary station directory, and waits for both that connection
 * and the status-page port printed on its standard output; then begin() starts the /metrics probe,
 * the frame timer and the first phase. nextPhase closes phase 0, adds the polling clients for
 * phase 1, and after phase 1 calls finish. finish stops sending, waits SettleMs, reports from the
 * probe's last /metrics body and terminates the program, whose exit emits done with status_.
 */
#include "pollrun.h"

#include "poller.h"

#include "benchstation.h"
#include "kiss/kisslogreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>

#include <unistd.h>

namespace {

// Only the timer period: how many frames go out is worked out from elapsed time, not from the
// count of ticks.
constexpr int SendTickMs = 10;
constexpr int ProbeEveryMs = 50;
// Time after sending stops for the program to log the last frames and for the probe, still asking
// every 50 ms, to fetch a /metrics body that counts them.
constexpr int SettleMs = 3000;

// An AX.25 UI frame from N0CALL-11 to CQ carrying its sequence number.
QByteArray KissFrameOf(qint64 seq)
{
    static const QByteArray head = QByteArray::fromHex("C000" "86A240404040E0" "9C60868298987603F0");
    return head + "seq " + QByteArray::number(seq) + '\xC0';
}

// Reads the number after the first line that starts with the name and a blank; nullopt when no
// line matches, which the report prints as -1.
std::optional<qint64> MetricValue(const QByteArray &metrics, const QByteArray &name)
{
    for (const QByteArray &line : metrics.split('\n'))
        if (line.startsWith(name + ' '))
            return line.mid(name.size() + 1).toLongLong();
    return std::nullopt;
}

} // namespace

PollRun::PollRun(const PollOptions &options, QObject *parent) : QObject(parent), options_(options)
{
    connect(&program_, &QProcess::readyReadStandardOutput, this, &PollRun::readOutput);
    connect(&kiss_, &QTcpServer::newConnection, this, &PollRun::connected);
    connect(&sendTimer_, &QTimer::timeout, this, &PollRun::sendDue);
    connect(&phaseTimer_, &QTimer::timeout, this, &PollRun::nextPhase);
    // done fires on the program's exit, so status_ is still 2 unless report ran before.
    connect(&program_, &QProcess::finished, this, [this] { emit done(status_); });
    phaseTimer_.setSingleShot(true);
}

PollRun::~PollRun() = default;

bool PollRun::start()
{
    // Port 0 lets the system choose a free port, and WriteBenchStation is given the chosen one;
    // the page also asks for port 0, which is why readOutput must find the real port in the
    // output.
    if (!kiss_.listen(QHostAddress::LocalHost, 0) || !WriteBenchStation(dir_, kiss_.serverPort()))
        return false;
    program_.start(options_.program, {"--headless", "--station-dir", dir_.path(), "--tcp-client", "--no-filter",
                                      "--status-http", "127.0.0.1:0"});
    return program_.waitForStarted();
}

// The program names its page's address on standard output; the rest is its event log.
void PollRun::readOutput()
{
    output_ += program_.readAllStandardOutput();
    static const QRegularExpression address(QStringLiteral("Status page: http://127\\.0\\.0\\.1:(\\d+)/"));
    if (pagePort_ == 0) {
        // The whole buffer is matched each time, so an address line split across two reads is
        // still found.
        const QRegularExpressionMatch m = address.match(QString::fromUtf8(output_));
        if (m.hasMatch())
            pagePort_ = quint16(m.captured(1).toUInt());
        // Called on every chunk until the port is known; begin returns at once until both the peer
        // and the port exist.
        begin();
    }
    // Past 64 KiB only the last 4 KiB is kept, so the event log cannot grow the buffer without
    // bound.
    if (output_.size() > 1 << 16)
        output_ = output_.right(1 << 12);
}

void PollRun::connected()
{
    peer_ = kiss_.nextPendingConnection();
    // Whichever of the connection and the page address arrives last starts the run.
    begin();
}

// Once the program is connected and serves its page.
void PollRun::begin()
{
    // probe_ doubles as the started flag, so a second call does nothing.
    if (!peer_ || pagePort_ == 0 || probe_)
        return;
    probe_ = std::make_unique<Poller>(pagePort_, "/metrics", ProbeEveryMs);
    sinceStart_.start();
    sincePhase_.start();
    phaseCpuStart_ = cpuTicks();
    sendTimer_.start(SendTickMs);
    phaseTimer_.start(options_.seconds * 1000);
}

// Sends what is due by now at the chosen rate, so a late timer catches up.
void PollRun::sendDue()
{
    // Integer division: after 2,500 ms at 100 frames/s, due is 250; with sent_ at 240, ten frames
    // go out in one write.
    const qint64 due = sinceStart_.elapsed() * options_.framesPerSecond / 1000;
    QByteArray bytes;
    // Sequence numbers follow sent_ from 0, so each frame carries its own index.
    for (; sent_ < due; ++sent_)
        bytes += KissFrameOf(sent_);
    peer_->write(bytes);
}

void PollRun::nextPhase()
{
    Phase &p = phases_[phase_];
    p.cpuTicks = cpuTicks() - phaseCpuStart_;
    p.elapsedMs = sincePhase_.elapsed();
    p.slowestProbeMs = probe_->slowestMs();
    // Reset so that each phase records its own slowest probe.
    probe_->resetSlowest();
    if (phase_ == 1) {
        finish();
        return;
    }
    phase_ = 1;
    // Clients exist only in phase 1, so phase 0 is the baseline that the CPU share is measured
    // against.
    for (int i = 0; i < options_.clients; ++i)
        clients_.push_back(std::make_unique<Poller>(pagePort_, "/status.json", options_.pollMs));
    sincePhase_.start();
    phaseCpuStart_ = cpuTicks();
    phaseTimer_.start(options_.seconds * 1000);
}

// Sending stops; once the program had time to take the last frames, the probe's last /metrics
// says what it counted.
void PollRun::finish()
{
    sendTimer_.stop();
    // Only the timers stop; the probe keeps polling through the settle time, so its last body is
    // recent.
    for (auto &client : clients_)
        client->stop();
    QTimer::singleShot(SettleMs, this, [this] {
        const QByteArray metrics = probe_->lastBody();
        report(MetricValue(metrics, "tellwick_frames_received_total").value_or(-1),
               MetricValue(metrics, "tellwick_frames_logged_total").value_or(-1));
        program_.terminate();
    });
}

void PollRun::report(qint64 received, qint64 logged)
{
    const auto cpuPercent = [](const Phase &p) {
        // Ticks divided by _SC_CLK_TCK give CPU seconds; against wall time this gives a percentage
        // of one core, e.g. 150 ticks at 100 per second over 15,000 ms is 1.5 s in 15 s, 10 %.
        return p.elapsedMs > 0 ? 100.0 * double(p.cpuTicks) / double(sysconf(_SC_CLK_TCK)) * 1000.0 / double(p.elapsedMs) : 0;
    };
    qint64 answers = 0, failures = 0, slowest = 0;
    for (const auto &client : clients_) {
        answers += client->answers();
        failures += client->failures();
        slowest = std::max(slowest, client->slowestMs());
    }
    const double frames = cpuPercent(phases_[0]);
    const double polled = cpuPercent(phases_[1]);
    QTextStream(stdout) << options_.framesPerSecond << " frames/s; then " << options_.clients << " clients polling /status.json every "
                        << options_.pollMs << " ms; " << options_.seconds << " s each\n"
                        << "  frames sent / received / in the .kss: " << sent_ << " / " << received << " / "
                        << recordsInLog() << " (logged " << logged << ")\n"
                        << "  /status.json answers: " << answers << " (" << double(answers) * 1000 / qMax<qint64>(1, phases_[1].elapsedMs)
                        << "/s), failed " << failures << ", slowest " << slowest << " ms\n"
                        << "  slowest /metrics probe (every " << ProbeEveryMs << " ms): frames only " << phases_[0].slowestProbeMs
                        << " ms, with clients " << phases_[1].slowestProbeMs << " ms\n"
                        << "  program CPU: frames only " << QString::number(frames, 'f', 1) << " %, with clients "
                        << QString::number(polled, 'f', 1) << " %; the page's share " << QString::number(polled - frames, 'f', 1)
                        << " % of a core" << Qt::endl;
    // 0 only when the program's received count and the records in the log both equal sent_ and no
    // client failed; a missing metric reads -1 and fails the match.
    status_ = received == sent_ && recordsInLog() == sent_ && failures == 0 ? 0 : 1;
}

qint64 PollRun::cpuTicks() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(program_.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name (which may hold blanks) start at state; utime and stime are 14 and 15.
    const QByteArray text = stat.readAll();
    // Past the last ')' and its blank, index 0 is field 3, so index i is field i + 3.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // 0 when the file cannot be read or has too few fields.
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

qint64 PollRun::recordsInLog() const
{
    qint64 records = 0;
    // Counts records in every .kss under logs, at any depth; a file that cannot be opened adds
    // nothing.
    QDirIterator files(dir_.filePath("logs"), {"*.kss"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            records += ReadKissLog(file.readAll()).records.size();
    }
    return records;
}
