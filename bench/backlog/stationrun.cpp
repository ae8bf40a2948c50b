/*
 * Starts the program in a temporary station directory and acts as its KISS soundmodem through a
 * local TCP server, with a local HTTP server for its uploads. The constructor writes conf.ini, and
 * start() waits for the program to connect back, so start() must come before sendFrames. Each
 * frame carries a number after "SEQ". readOutput counts stdout lines that hold request bodies and
 * keeps the queue-event lines, while accepted() maps the bodies the HTTP server recorded back to
 * numbers through FrameNumberOf. Peak memory is sampled from /proc whenever a method calls
 * peakRssKb.
 */
#include "stationrun.h"

#include "waitfor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpSocket>

namespace {

const QByteArray AddressHeader = QByteArray::fromHex("0086A240404040609C60868298986303F0");

QByteArray KissFrameOf(qint64 number)
{
    // A KISS frame between two 0xC0 delimiters: the fixed header, then "SEQ" and the number padded
    // to nine digits, so 7 gives SEQ000000007.
    return '\xC0' + AddressHeader + "SEQ" + QByteArray::number(number).rightJustified(9, '0') + '\xC0';
}

bool IsQueueLine(const QByteArray &line)
{
    // Status lines are rejected before the markers are checked, so a status line containing a
    // marker is never kept.
    if (line.startsWith("status:")) // the periodic status line
        return false;
    for (const char *marker : {"restored", "upload endpoint", "dropped", "cannot", "damaged"}) {
        if (line.contains(marker))
            return true;
    }
    return false;
}

} // namespace

// Returns -1 when the body has no "&frame=" or the decoded frame has no "SEQ".
qint64 FrameNumberOf(const QByteArray &body)
{
    const qsizetype at = body.indexOf("&frame=");
    if (at < 0)
        return -1;
    // 7 is the length of "&frame="; the value runs to the next '&', or to the end when there is
    // none.
    const qsizetype end = body.indexOf('&', at + 7);
    const QByteArray frame = QByteArray::fromHex(body.mid(at + 7, end < 0 ? -1 : end - at - 7));
    const qsizetype seq = frame.indexOf("SEQ");
    return seq < 0 ? -1 : frame.mid(seq + 3, 9).toLongLong();
}

StationRun::StationRun(const QString &program) : program_(program)
{
    server_.setReply(HttpTestReply::Status(201));
    // Left stopped, so the program begins with its upload server down until restart() is called.
    server_.stop();
    kiss_.listen(QHostAddress::LocalHost);
    // Only the latest connection is kept; start() clears it and waits for a new one.
    connect(&kiss_, &QTcpServer::newConnection, this, [this] { soundmodem_ = kiss_.nextPendingConnection(); });
    connect(&process_, &QProcess::readyReadStandardOutput, this, &StationRun::readOutput);
    QFile conf(dir_.filePath("conf.ini"));
    // Without conf.ini, ready() reports false.
    if (!conf.open(QIODevice::WriteOnly))
        return;
    conf.write("TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss_.serverPort())
               + "\r\nMYCALL = N0CALL\r\nQTH_LAT = 52,52\r\nQTH_LONG = 13,40\r\nSERVER = "
               + server_.url("/submit").toUtf8() + "\r\n");
}

StationRun::~StationRun()
{
    // Kills a program still running, so it does not outlive this object or its temporary
    // directory.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

bool StationRun::ready() const
{
    return dir_.isValid() && kiss_.isListening() && QFile::exists(dir_.filePath("conf.ini"));
}

// Resets the per-run counters but not queueLines_, so queue lines from a run before a kill stay in
// the list.
bool StationRun::start()
{
    soundmodem_ = nullptr;
    queued_ = 0;
    shownAfterMs_.clear();
    peakRssKb_ = 0;
    sinceStart_.start();
    process_.start(program_, {"--headless", "--station-dir", dir_.path(), "--tcp-client", "--no-filter", "--allow-upload"});
    // True only when the process started and connected to the KISS server within 30 s.
    return process_.waitForStarted() && WaitFor([this] { return soundmodem_ != nullptr; }, 30000);
}

bool StationRun::sendFrames(qint64 first, qint64 count, int perSecond)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 sent = 0;
    while (sent < count) {
        // Frames owed by now, plus one so the first batch goes out at once, capped at count. At
        // 200 a second after 1000 ms this gives 201.
        const qint64 due = std::min(count, elapsed.elapsed() * perSecond / 1000 + 1);
        QByteArray bytes;
        for (; sent < due; ++sent)
            bytes += KissFrameOf(first + sent);
        // Fails when there is no connection or when the write is short.
        if (!soundmodem_ || soundmodem_->write(bytes) != bytes.size())
            return false;
        peakRssKb();
        RunEventsFor(5);
    }
    return true;
}

bool StationRun::waitQueued(qint64 count, int timeoutMs)
{
    return WaitFor([&] {
        peakRssKb();
        return queued_ >= count;
    }, timeoutMs);
}

void StationRun::kill()
{
    peakRssKb();
    process_.kill();
    process_.waitForFinished();
}

void StationRun::terminate()
{
    peakRssKb();
    process_.terminate();
    WaitFor([this] { return process_.state() == QProcess::NotRunning; }, 30000);
}

// The high-water mark of the program's resident memory so far.
qint64 StationRun::peakRssKb()
{
    // VmHWM is the kernel's peak resident size. Keeping the largest value seen means the figure
    // survives once the process has gone and the file no longer opens.
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakRssKb_ = std::max(peakRssKb_, line.mid(6).trimmed().split(' ').first().toLongLong());
        }
    }
    return peakRssKb_;
}

qint64 StationRun::journalBytes() const
{
    qint64 total = 0;
    // Only files directly inside upload-queue are counted; the iterator does not descend into
    // subfolders.
    for (QDirIterator it(dir_.filePath("upload-queue"), QDir::Files); it.hasNext();)
        total += QFileInfo(it.next()).size();
    return total;
}

QHash<qint64, int> StationRun::accepted() const
{
    QHash<qint64, int> numbers;
    for (const RecordedRequest &request : server_.requests())
        numbers[FrameNumberOf(request.body)] += 1;
    return numbers;
}

// A queued request shows as its body in the event log.
void StationRun::readOutput()
{
    // A trailing incomplete line is held back and completed on the next read.
    const QByteArray bytes = partLine_ + process_.readAllStandardOutput();
    const qsizetype lastEnd = bytes.lastIndexOf('\n');
    partLine_ = bytes.mid(lastEnd + 1);
    for (const QByteArray &line : bytes.left(lastEnd + 1).split('\n')) {
        if (line.contains(": noradID=")) {
            ++queued_;
            // insert overwrites, so a number shown twice keeps its later time.
            shownAfterMs_.insert(FrameNumberOf(line), sinceStart_.elapsed());
        } else if (IsQueueLine(line)) {
            queueLines_.append(line);
        }
    }
}
