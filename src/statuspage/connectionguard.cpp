#include "statuspage/connectionguard.h"

#include "statuspage/pageanswer.h"

#include <QSslSocket>

#include <algorithm>

namespace {

// A closing connection waits this long after the client's last byte before it closes, so that
// the client's request has arrived and been read when the close comes ...
constexpr int LingerQuietMs = 1000;
// ... and is cut after this long however it stands.
constexpr int LingerMs = 5000;
// Refused connections waiting so at most; past them a refused one is cut at once.
constexpr int MaxClosing = 64;

QByteArray ClosingAnswer(int status, const QByteArray &text)
{
    return PageAnswerBytes(PageAnswer::Text(status, text), false, true);
}

} // namespace

GuardedConnection::GuardedConnection(QTcpSocket *socket, GuardedListener &listener)
    : QObject(socket), socket_(socket), listener_(listener), limits_(listener.limits()),
      reader_(limits_.maxRequestBytes, limits_.maxHeaderLines), waitingSince_(listener.nextTicket())
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GuardedConnection::timedOut);
    connect(socket, &QTcpSocket::readyRead, this, &GuardedConnection::bytesArrived);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    timer_.start(limits_.requestTimeoutMs);
}

QHostAddress GuardedConnection::peer() const
{
    return socket_->peerAddress();
}

void GuardedConnection::served()
{
    served_ = true;
    listener_.trust(peer());
}

void GuardedConnection::answer(const QByteArray &bytes, bool closes)
{
    if (bodyUnread_) {
        refuse(bytes);
        return;
    }
    socket_->write(bytes);
    if (closes) {
        closing_ = true;
        timer_.stop();
        QTimer::singleShot(LingerMs, socket_, [socket = socket_] { socket->abort(); });
        socket_->disconnectFromHost();
    } else {
        timer_.start(limits_.idleTimeoutMs);
        waitingSince_ = listener_.nextTicket();
    }
}

void GuardedConnection::refuse(const QByteArray &bytes)
{
    socket_->write(bytes);
    closing_ = true;
    unread_.clear();
    closingFor_.start();
    timer_.start(LingerQuietMs);
}

void GuardedConnection::evict()
{
    closing_ = true;
    timer_.stop();
    socket_->abort();
}

void GuardedConnection::bytesArrived()
{
    if (closing_) {
        // What a refused client still sends is read and dropped until it goes quiet.
        socket_->readAll();
        if (closingFor_.isValid() && closingFor_.elapsed() < LingerMs - LingerQuietMs)
            timer_.start(LingerQuietMs);
        return;
    }
    // A client that asks again while it leaves earlier answers unread is dropped, so that its
    // answers cannot pile up in memory.
    if (socket_->bytesToWrite() > limits_.maxUnsentBytes) {
        socket_->abort();
        return;
    }
    if (unread_.isEmpty())
        timer_.start(limits_.requestTimeoutMs);
    unread_ += socket_->readAll();
    readRequests();
}

void GuardedConnection::readRequests()
{
    while (!closing_ && !unread_.isEmpty()) {
        switch (reader_.read(unread_)) {
        case RequestReader::Verdict::NeedMore:
            return;
        case RequestReader::Verdict::HeadTooLarge:
            refuse(ClosingAnswer(431, "request head too large"));
            return;
        case RequestReader::Verdict::Malformed:
            refuse(ClosingAnswer(400, "not an HTTP request"));
            return;
        case RequestReader::Verdict::Complete:
            break;
        }
        const RequestHead &head = reader_.head();
        if (head.bodyBytes < 0 || head.bodyBytes > limits_.maxRequestBytes) {
            refuse(ClosingAnswer(413, "request too large"));
            return;
        }
        bodyUnread_ = head.hasBody;
        listener_.handler()(*this, head);
        if (!unread_.isEmpty() && !closing_)
            timer_.start(limits_.requestTimeoutMs);
    }
}

void GuardedConnection::timedOut()
{
    if (closing_) {
        QTimer::singleShot(LingerMs, socket_, [socket = socket_] { socket->abort(); });
        socket_->disconnectFromHost();
    } else if (!unread_.isEmpty()) {
        refuse(ClosingAnswer(408, "request not complete in time"));
    } else {
        answer({}, true);
    }
}

GuardedListener::GuardedListener(const ConnectionLimits &limits, RequestHandler handler, QObject *parent)
    : QTcpServer(parent), limits_(limits), handler_(std::move(handler))
{
}

void GuardedListener::trust(const QHostAddress &address)
{
    // Bounded: past it, further addresses are served as before, only not kept room for.
    if (trusted_.size() < 4 * limits_.maxClients)
        trusted_.insert(address);
}

// A plain socket, or one whose handshake starts at once and which is closed when the handshake
// fails (a client speaking plain HTTP to it reads nothing).
QTcpSocket *GuardedListener::newSocket()
{
    if (!tls_)
        return new QTcpSocket(this);
    auto *socket = new QSslSocket(this);
    socket->setSslConfiguration(*tls_);
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
        if (!socket->isEncrypted())
            socket->abort();
    });
    return socket;
}

void GuardedListener::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket *socket = newSocket();
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        tls->startServerEncryption();
    const QHostAddress peer = socket->peerAddress();
    if (!roomy(peer)) {
        const auto fromPeer = std::count_if(open_.cbegin(), open_.cend(), [&](const GuardedConnection *c) {
            return c->peer().isEqual(peer);
        });
        if (fromPeer >= limits_.maxPerAddress) {
            refuse(socket);
            return;
        }
    }
    if (open_.size() >= limits_.maxClients && !makeRoom()) {
        refuse(socket);
        return;
    }
    auto *connection = new GuardedConnection(socket, *this);
    open_.append(connection);
    connect(socket, &QObject::destroyed, this, [this, connection] { open_.removeOne(connection); });
}

bool GuardedListener::roomy(const QHostAddress &address) const
{
    return address.isEqual(QHostAddress(QHostAddress::LocalHost)) || address.isEqual(QHostAddress(QHostAddress::LocalHostIPv6))
        || trusted_.contains(address);
}

// Closes the connection that has waited longest for a request, among those not yet served.
bool GuardedListener::makeRoom()
{
    GuardedConnection *longest = nullptr;
    for (GuardedConnection *c : std::as_const(open_))
        if (!c->isServed() && (!longest || c->waitingSince() < longest->waitingSince()))
            longest = c;
    if (!longest)
        return false;
    open_.removeOne(longest);
    longest->evict();
    return true;
}

// Answers 503 and closes once the client stopped sending.
void GuardedListener::refuse(QTcpSocket *socket)
{
    if (lingering_ >= MaxClosing) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++lingering_;
    connect(socket, &QObject::destroyed, this, [this] { --lingering_; });
    (new GuardedConnection(socket, *this))->refuse(ClosingAnswer(503, "too many clients"));
}
