/*
 * Drives one TCP connection to a Hamlib daemon through the states Off, Connecting, Ready, Waiting
 * and Pausing. Two single-shot timers carry the timing: deadline_ bounds a connection attempt, an
 * answer and the closing, and pause_ calls connectNow after a drop. The socket's signals feed
 * onConnected, onReadyRead, onDisconnected and onError. These either finish the command in flight
 * through a ReplyReader or call drop, which aborts the socket and schedules the next attempt. Only
 * quit sets quitting_; while it is set, socket events and the deadline lead to finishQuit.
 */
#include "hamlib/daemonclient.h"

#include "common/retrypause.h"
#include "hamlib/hamliblogging.h"


namespace {

// Closing: how long the daemon has to take the last commands and close its side.
constexpr int QuitDeadlineMs = 1000;

} // namespace

QByteArray DaemonCommand::line() const
{
    // Example: name "P" with arguments "180.00 45.00" gives "+P 180.00 45.00\n"; with empty
    // arguments, "p" gives "+p\n", with no trailing space.
    return '+' + name + (arguments.isEmpty() ? QByteArray() : ' ' + arguments) + '\n';
}

DaemonClient::DaemonClient(QObject *parent) : QObject(parent)
{
    // connectNow, send and quit each arm the deadline anew; being single-shot, one expiry gives
    // one onDeadline.
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);  // a coarse timer may run 5 % late
    pause_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &DaemonClient::onDeadline);
    connect(&pause_, &QTimer::timeout, this, &DaemonClient::connectNow);
    connect(&socket_, &QTcpSocket::connected, this, &DaemonClient::onConnected);
    connect(&socket_, &QTcpSocket::readyRead, this, &DaemonClient::onReadyRead);
    connect(&socket_, &QTcpSocket::disconnected, this, &DaemonClient::onDisconnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &DaemonClient::onError);
}

// The socket's last signals would reach members already gone.
DaemonClient::~DaemonClient()
{
    socket_.disconnect(this);
    // abort tears the connection down at once, without waiting for pending writes to go out.
    socket_.abort();
}

void DaemonClient::setRemote(const QString &host, quint16 port)
{
    host_ = host;
    port_ = port;
}

QString DaemonClient::remote() const
{
    return host_ + u':' + QString::number(port_);
}

void DaemonClient::start()
{
    // Only from Off: a client already connecting, connected or pausing keeps its own cycle, so a
    // second start() does not restart it.
    if (state_ != DaemonState::Off)
        return;
    quitting_ = false;
    // A fresh start begins with no pause, so the first drop's pause is NextRetryPauseMs(0).
    pauseMs_ = 0;
    connectNow();
}

void DaemonClient::stop()
{
    quitting_ = false;
    deadline_.stop();
    pause_.stop();
    inFlight_.reset();
    reader_.reset();
    // Off is set before the abort, so the error and disconnected signals the abort may raise find
    // Off, and onError and onDisconnected ignore them.
    setState(DaemonState::Off);
    socket_.abort();
}

void DaemonClient::connectNow()
{
    setState(DaemonState::Connecting);
    // Clears a half-open socket left from a dropped attempt before the new connectToHost.
    socket_.abort();
    qCDebug(lcHamlib) << "connecting to" << remote();
    socket_.connectToHost(host_, port_);
    // This deadline also covers making the connection: if it expires in Connecting, onDeadline
    // drops with "no connection within 3 s".
    deadline_.start(DeadlineMs);
}

void DaemonClient::onConnected()
{
    // A connected signal that arrives after a drop or a stop is ignored.
    if (state_ != DaemonState::Connecting)
        return;
    deadline_.stop();
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    setState(DaemonState::Ready);
    emit connected();
}

bool DaemonClient::send(const DaemonCommand &command)
{
    if (state_ != DaemonState::Ready)
        return false;
    // Only one command is ever in flight, because send needs Ready and leaves Waiting; the reader
    // is given the reply name it must see first.
    inFlight_ = command;
    reader_.emplace(command.replyName);
    setState(DaemonState::Waiting);
    qCDebug(lcHamlib) << remote() << "<-" << command.line().trimmed();
    socket_.write(command.line());
    deadline_.start(DeadlineMs);
    return true;
}

void DaemonClient::onReadyRead()
{
    // Everything is read first, so bytes that arrive while quitting, off or pausing are discarded
    // rather than left in the buffer for a later command.
    const QByteArray bytes = socket_.readAll();
    if (quitting_ || state_ == DaemonState::Off || state_ == DaemonState::Pausing)
        return;
    // Bytes that come with no command in flight would otherwise be taken as the answer to the next
    // one, so the connection is dropped.
    if (state_ != DaemonState::Waiting || !reader_) {
        drop(QStringLiteral("an answer to no command"));
        return;
    }
    const ReplyReader::Status status = reader_->append(bytes);
    if (status == ReplyReader::Status::Unreadable) {
        drop(QStringLiteral("unreadable answer: ") + reader_->problem());
        return;
    }
    // A partial answer waits for more bytes, and the deadline started in send keeps running.
    if (status == ReplyReader::Status::Incomplete)
        return;
    deadline_.stop();
    // Copies are taken before the reset, because a receiver of answered may call send at once and
    // replace inFlight_ and reader_.
    const DaemonCommand command = *inFlight_;
    const DaemonReply reply = reader_->reply();
    inFlight_.reset();
    reader_.reset();
    // An answered command ends the backoff: the next drop starts again from the shortest pause.
    pauseMs_ = 0;
    // Ready is set before the signal, so a receiver can send its next command from within the
    // slot.
    setState(DaemonState::Ready);
    emit answered(command, reply);
}

void DaemonClient::onDisconnected()
{
    // While quitting, the daemon closing after "q" is the expected end; outside Ready or Waiting,
    // a close is ignored.
    if (quitting_)
        finishQuit(true);
    else if (state_ == DaemonState::Ready || state_ == DaemonState::Waiting)
        drop(QStringLiteral("closed by the daemon"));
}

void DaemonClient::onError(QAbstractSocket::SocketError error)
{
    if (quitting_) {
        // During quit, only the daemon closing its side counts as a clean close; any other error
        // still ends the quit, with false.
        finishQuit(error == QAbstractSocket::RemoteHostClosedError);
        return;
    }
    // Errors after stop, or during the pause (including those raised by drop's own abort), are
    // ignored.
    if (state_ == DaemonState::Off || state_ == DaemonState::Pausing)
        return;
    drop(error == QAbstractSocket::RemoteHostClosedError ? QStringLiteral("closed by the daemon")
                                                          : socket_.errorString());
}

void DaemonClient::onDeadline()
{
    if (quitting_) {
        // The daemon did not close within QuitDeadlineMs; the quit ends anyway.
        finishQuit(false);
    } else if (state_ == DaemonState::Connecting) {
        drop(QStringLiteral("no connection within %1 s").arg(DeadlineMs / 1000));
    } else if (state_ == DaemonState::Waiting && inFlight_) {
        drop(QStringLiteral("no answer to %1 within %2 s")
                 .arg(QString::fromLatin1(inFlight_->name)).arg(DeadlineMs / 1000));
    }
}

void DaemonClient::drop(const QString &why)
{
    qCDebug(lcHamlib) << remote() << "dropped:" << why;
    deadline_.stop();
    inFlight_.reset();
    reader_.reset();
    pauseMs_ = NextRetryPauseMs(pauseMs_);
    setState(DaemonState::Pausing);  // before the abort, whose signals then find nothing to drop
    socket_.abort();
    // When the pause ends, connectNow moves the client from Pausing to Connecting.
    pause_.start(pauseMs_);
    emit dropped(why);
}

void DaemonClient::quit(const QByteArray &lastCommands)
{
    pause_.stop();
    deadline_.stop();
    inFlight_.reset();
    reader_.reset();
    // With no connection, the last commands cannot go out, but finished(false) is still delivered.
    const bool open = socket_.state() == QAbstractSocket::ConnectedState;
    // Off is set before writing, so a drop can no longer schedule a reconnect; quitting_ then
    // sends the socket's events to finishQuit.
    setState(DaemonState::Off);
    if (!open) {
        socket_.abort();
        // Queued, so finished arrives after quit has returned, as it does on the connected path,
        // and never inside the caller's own call.
        QMetaObject::invokeMethod(this, [this] { emit finished(false); }, Qt::QueuedConnection);
        return;
    }
    quitting_ = true;
    qCDebug(lcHamlib) << remote() << "<-" << lastCommands.trimmed() << "q";
    socket_.write(lastCommands + "q\n");
    // Into the system's hands at once (without waiting): the program may end right after this.
    socket_.flush();
    // The 1 s limit keeps a daemon that never closes from holding back finished.
    deadline_.start(QuitDeadlineMs);
}

void DaemonClient::finishQuit(bool closedByDaemon)
{
    // The disconnected signal, an error and the deadline can each reach here for the same quit;
    // only the first one emits finished.
    if (!quitting_)
        return;
    quitting_ = false;
    deadline_.stop();
    socket_.abort();
    emit finished(closedByDaemon);
}

void DaemonClient::setState(DaemonState state)
{
    // Unchanged states emit nothing, so stateChanged listeners see only real transitions.
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}
