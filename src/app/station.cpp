#include "app/station.h"

#include "app/boundedlines.h"
#include "upload/httpuploader.h"
#include "kiss/kissclient.h"
#include "app/programstate.h"
#include "kiss/soundmodem.h"
#include "app/stationconfig.h"
#include "common/text.h"
#include "timeutil/timestamps.h"
#include "app/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

Station::Station(const Clock &clock, StationOptions options, QObject *parent)
    : QObject(parent),
      clock_(clock),
      options_(std::move(options)),
      state_(std::make_unique<ProgramState>()),
      eventLog_(std::make_unique<BoundedLines>()),
      frameList_(std::make_unique<BoundedLines>()),
      kiss_(new KissClient(this)),
      soundmodem_(new Soundmodem(this)),
      uploader_(new HttpUploader(HttpUploader::DefaultTimeoutMs, this)),
      timer2_(new QTimer(this)),
      timer3_(new QTimer(this))
{
    programDir_ = options_.stationDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : QDir(options_.stationDir).absolutePath();
    display_.Check1 = !options_.noFilter;
    display_.Check3 = options_.suppressOutput;
    display_.Check5 = options_.tcpClient;

    timer2_->setInterval(50);
    timer3_->setInterval(1000);
    connect(timer2_, &QTimer::timeout, this, &Station::onSendTick);
    connect(timer3_, &QTimer::timeout, this, &Station::onSecondTick);
    connect(kiss_, &KissClient::frameReceived, this, &Station::onFrame);
    connect(kiss_, &KissClient::notice, this, [this](const QString &text) {
        addTimestampedEventLog(text);
        emit changed();
    });
    connect(soundmodem_, &Soundmodem::notice, this, [this](const QString &text) {
        addTimestampedEventLog(text);
        emit changed();
    });
    connect(uploader_, &HttpUploader::answered, this, &Station::onAnswer);
}

// The parts go first, while the station they report to is still whole.
Station::~Station()
{
    delete uploader_;
    delete soundmodem_;
    delete kiss_;
}

QString Station::eventLogText() const
{
    return eventLog_->newestFirst();
}

QString Station::frameListText() const
{
    return frameList_->oldestFirst();
}

QString Station::confPath() const
{
    return QDir(programDir_).filePath(QStringLiteral("conf.ini"));
}

int Station::kissState() const
{
    return kiss_->state();
}

qint64 Station::soundmodemPid() const
{
    return soundmodem_->pid();
}

int Station::queuedRequests() const
{
    return state_->uploadQueue.count();
}

void Station::setCheck(CheckBox box, bool ticked)
{
    switch (box) {
    case CheckBox::Check1: display_.Check1 = ticked; break;
    case CheckBox::Check2: display_.Check2 = ticked; break;
    case CheckBox::Check3: display_.Check3 = ticked; break;
    case CheckBox::Check4: display_.Check4 = ticked; break;
    case CheckBox::Check5: clickCheck5(ticked); break;
    }
    emit changed();
}

// CLR: the run counters start again; the queue, the totals and the panes stay.
void Station::clearCounters()
{
    state_->counters = {};
    emit chartReset();
    refreshStatusLine();
    emit changed();
}

void Station::setWindowPosition(int leftTwips, int topTwips)
{
    windowLeft_ = leftTwips;
    windowTop_ = topTwips;
}

void Station::addEventLog(const QString &entry)
{
    eventLog_->add(entry);
    emit eventLogAdded(entry);
}

void Station::addTimestampedEventLog(const QString &text)
{
    addEventLog(TimestampText(clock_) + QStringLiteral(": ") + text);
}

void Station::addFrameListLine(const QString &line)
{
    frameList_->add(line);
    emit frameListAdded(line);
}

void Station::refreshStatusLine()
{
    const RunCounters &c = state_->counters;
    display_.Label7 = QStringLiteral("RX packets: %1 | HTTP POST: %2 | HTTP POST OK: %3 | Buffer: %4")
                          .arg(c.RxPackets)
                          .arg(c.HttpPosts)
                          .arg(c.HttpPostOk)
                          .arg(state_->uploadQueue.count());
}

void Station::updateChart()
{
    const RunCounters &c = state_->counters;
    auto &values = state_->Chart[1];
    // Right after CLR there is no arrival to name; the label stays as it was.
    if (c.RxPackets > 0)
        values[1] = state_->RxTimes.at(c.RxPackets);
    values[2] = c.RxPackets;
    values[3] = c.HttpPosts;
    values[4] = c.HttpPostOk;
    values[5] = c.HttpPostFail;
    values[6] = state_->uploadQueue.count();
    display_.Chart = state_->Chart;
    emit chartUpdated();
}

// The reception summary; it keeps its old text when a piece is missing (a catalogue line without
// a soundmodem command, or no log file yet). No catalogue line at all (none matched, and the
// fields were emptied so as not to name an unrelated soundmodem) gives an empty soundmodem line.
void Station::refreshFileStatus()
{
    const ProgramState &s = *state_;
    const QStringList &fields = s.satellite.SatAppFields;
    const QFileInfo logFile(s.KissLogPath);
    if ((!fields.isEmpty() && fields.size() < 4) || s.KissLogPath.isEmpty() || !logFile.isFile())
        return;
    const QString size = QString::number(s.RxData.size());
    display_.Label16 = QStringList{
        QStringLiteral("soundmodem: ") + fields.value(3),
        QStringLiteral("AX.25: fm: ") + s.SourceCall + QStringLiteral(" -> ") + s.DestCall,
        size + QStringLiteral(" bytes has been added to ") + s.KissLogPath,
        QStringLiteral("Filesize: ") + QString::number(logFile.size()) + QStringLiteral(" bytes"),
        QStringLiteral("Packets: ") + QString::number(s.Packets) + QStringLiteral(" | Size: ") + size
            + QStringLiteral(" byte | Total Bytes: ") + QString::number(s.TotalBytes),
    }.join(QStringLiteral("\r\n"));
}

QString Station::tcpPortText() const
{
    const auto &port = state_->config.TcpPort;
    return port ? PlainNumber(*port) : QString();
}

// The KISS client takes the port as the nearest whole number; a port it cannot take is skipped.
void Station::setKissRemote()
{
    kiss_->setRemoteHost(state_->config.TcpServer);
    const qint64 port = RoundHalfEven(state_->config.TcpPort.value_or(0));
    if (port >= 0 && port <= 65535)
        kiss_->setRemotePort(static_cast<int>(port));
}
