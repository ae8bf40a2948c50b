#include "replaysession.h"

#include <QTcpSocket>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Writing stops while this much is still waiting for the client, so that a slow client or
// --speed 0 with --loop cannot make the output buffer grow without bound.
constexpr qint64 MaxBacklogBytes = 1 << 20;
// The pause before the log starts over with --loop (scaled like the recorded gaps).
constexpr double LoopPauseMs = 1000;
constexpr double MaxTimerMs = 3600 * 1000;

void Say(const QString &text)
{
    QTextStream(stdout) << "tellwick-replay: " << text << Qt::endl;
}

} // namespace

ReplaySession::ReplaySession(QTcpSocket *socket, const QList<KissLogRecord> &records,
                             const ReplayOptions &options, QObject *parent)
    : QObject(parent), socket_(socket), records_(records), options_(options)
{
    socket_->setParent(this);
    peer_ = socket_->peerAddress().toString() + u':' + QString::number(socket_->peerPort());
    Say(QStringLiteral("%1 connected").arg(peer_));

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReplaySession::sendDueFrames);
    connect(socket_, &QTcpSocket::bytesWritten, this, &ReplaySession::sendDueFrames);
    // The client has nothing to say to a replay; what it sends is read and dropped.
    connect(socket_, &QTcpSocket::readyRead, this, [this] { socket_->readAll(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        Say(QStringLiteral("%1 disconnected").arg(peer_));
        deleteLater();
    });

    sinceConnect_.start();
    sendDueFrames();
}

void ReplaySession::sendDueFrames()
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return;
    while (!done_ && nextDueMs_ <= sinceConnect_.elapsed()) {
        if (socket_->bytesToWrite() > MaxBacklogBytes)
            return; // goes on from bytesWritten
        socket_->write(records_[next_].frame);
        advance();
    }
    if (!done_) {
        // A long recorded gap is waited out in steps that fit the timer; the loop above re-checks.
        const double waitMs = std::clamp(nextDueMs_ - sinceConnect_.elapsed(), 0.0, MaxTimerMs);
        timer_.start(int(std::ceil(waitMs)));
    }
}

// Moves on to the next frame and works out when it is due; the schedule is kept from the start
// of the connection, so timer delays do not add up.
void ReplaySession::advance()
{
    if (next_ + 1 < records_.size()) {
        const qint64 recordedGap = qint64(records_[next_ + 1].unixMs) - qint64(records_[next_].unixMs);
        nextDueMs_ += scaled(std::max<qint64>(0, recordedGap)); // a clock set back gives no gap
        ++next_;
    } else if (options_.loop) {
        nextDueMs_ += scaled(LoopPauseMs);
        next_ = 0;
    } else {
        done_ = true;
        Say(QStringLiteral("%1: all %2 frames sent").arg(peer_).arg(records_.size()));
    }
}

double ReplaySession::scaled(double recordedMs) const
{
    return options_.speed == 0 ? 0 : recordedMs / options_.speed;
}
