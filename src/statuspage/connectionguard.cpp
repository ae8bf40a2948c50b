#include "statuspage/connectionguard.h"

#include "statuspage/pageanswer.h"

#include <QTcpSocket>

namespace {

// A closing connection waits this long after the client's last byte before it closes, so that
// the client's request has arrived and been read when the close comes ...
constexpr int LingerQuietMs = 1000;
// ... and is cut after this long however it stands.
constexpr int LingerMs = 5000;

QByteArray ClosingAnswer(int status, const QByteArray &text)
{
    return PageAnswerBytes(PageAnswer::Text(status, text), false, true);
}

} // namespace

GuardedConnection::GuardedConnection(QTcpSocket *socket, const ConnectionLimits &limits, const RequestHandler &handler)
    : QObject(socket), socket_(socket), limits_(limits), handler_(handler),
      reader_(limits.maxRequestBytes, limits.maxHeaderLines)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GuardedConnection::timedOut);
    connect(socket, &QTcpSocket::readyRead, this, &GuardedConnection::bytesArrived);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    timer_.start(limits_.requestTimeoutMs);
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
        handler_(*this, head);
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

void GuardedListener::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    auto *connection = new GuardedConnection(socket, limits_, handler_);
    if (clients_ >= limits_.maxClients) {
        connection->refuse(ClosingAnswer(503, "too many clients"));
        return;
    }
    ++clients_;
    connect(socket, &QObject::destroyed, this, [this] { --clients_; });
}
