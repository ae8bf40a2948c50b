#include "statuspage/connectionguard.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// How long a closing connection may take to send its last answer before it is cut.
constexpr int LingerMs = 5000;

// Closes the socket once its last answer is out, or cuts it after LingerMs.
void CloseAfterAnswer(QTcpSocket *socket)
{
    QTimer::singleShot(LingerMs, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
}

} // namespace

// One connection's watch: the request being read and the deadline it has.
class ConnectionWatch : public QObject {
public:
    ConnectionWatch(QTcpSocket *socket, const ConnectionLimits &limits)
        : QObject(socket), socket_(socket), limits_(limits), scan_(limits)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &ConnectionWatch::timedOut);
        // Connected before the HTTP library connects its own reader, so this one sees bytes first.
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionWatch::bytesArrived);
        timer_.start(limits_.requestTimeoutMs);
    }

    bool http10() const { return scan_.http10(); }

    void answered()
    {
        scan_.reset();
        timer_.start(limits_.idleTimeoutMs);
    }

private:
    void bytesArrived()
    {
        if (closing_)
            return;
        if (!scan_.started())
            timer_.start(limits_.requestTimeoutMs);
        // Only the bytes not yet seen: the library reads them all on each arrival.
        const QByteArray fresh = socket_->peek(socket_->bytesAvailable());
        switch (scan_.feed(fresh)) {
        case RequestHeadScan::Verdict::Fine:
            return;
        case RequestHeadScan::Verdict::HeadTooLarge:
            close(431, "Request Header Fields Too Large", "request head too large");
            return;
        case RequestHeadScan::Verdict::TooLarge:
            close(413, "Content Too Large", "request too large");
            return;
        }
    }

    void timedOut()
    {
        if (scan_.started())
            close(408, "Request Timeout", "request not complete in time");
        else
            CloseAfterAnswer(socket_);
    }

    // The library must not read this request any further: its readers go, the answer goes out.
    void close(int status, const QByteArray &reason, const QByteArray &text)
    {
        closing_ = true;
        timer_.stop();
        QObject::disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
        socket_->write(GuardedListener::ClosingAnswer(status, reason, text));
        CloseAfterAnswer(socket_);
    }

    QTcpSocket *socket_;
    const ConnectionLimits &limits_;
    RequestHeadScan scan_;
    QTimer timer_;
    bool closing_ = false;
};

RequestHeadScan::Verdict RequestHeadScan::feed(QByteArrayView bytes)
{
    bytes_ += bytes.size();
    qsizetype i = 0;
    for (; i < bytes.size() && !headEnded_; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            // Empty lines before the request line are allowed and skipped.
            if (lineLength_ == 0 && lines_ > 0)
                headEnded_ = true;
            else if (lineLength_ > 0)
                ++lines_;
            lineLength_ = 0;
        } else if (c != '\r') {
            ++lineLength_;
            if (lines_ == 0) {
                requestLineEnd_ += c;
                if (requestLineEnd_.size() > 9)
                    requestLineEnd_.remove(0, 1);
            }
        }
    }
    if (!headEnded_)
        headBytes_ = bytes_;
    else if (headBytes_ == 0)
        headBytes_ = bytes_ - (bytes.size() - i);
    if (lines_ + (lineLength_ > 0 ? 1 : 0) > limits_.maxHeaderLines || headBytes_ > limits_.maxRequestBytes)
        return Verdict::HeadTooLarge;
    if (bytes_ > limits_.maxRequestBytes)
        return Verdict::TooLarge;
    return Verdict::Fine;
}

void RequestHeadScan::reset()
{
    bytes_ = 0;
    headBytes_ = 0;
    lines_ = 0;
    lineLength_ = 0;
    headEnded_ = false;
    requestLineEnd_.clear();
}

GuardedListener::GuardedListener(const ConnectionLimits &limits, QObject *parent) : QTcpServer(parent), limits_(limits)
{
}

bool GuardedListener::http10(QTcpSocket *socket) const
{
    const ConnectionWatch *watch = watches_.value(socket);
    return watch && watch->http10();
}

void GuardedListener::answered(QTcpSocket *socket)
{
    if (ConnectionWatch *watch = watches_.value(socket))
        watch->answered();
}

QByteArray GuardedListener::ClosingAnswer(int status, const QByteArray &reason, const QByteArray &text)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: "
        + QByteArray::number(text.size() + 1) + "\r\nConnection: close\r\n\r\n" + text + '\n';
}

void GuardedListener::incomingConnection(qintptr socketDescriptor)
{
    if (clients_ >= limits_.maxClients) {
        refuse(socketDescriptor);
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    ++clients_;
    watches_.insert(socket, new ConnectionWatch(socket, limits_));
    connect(socket, &QObject::destroyed, this, [this, socket] {
        --clients_;
        watches_.remove(socket);
    });
    addPendingConnection(socket);
}

void GuardedListener::refuse(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->write(ClosingAnswer(503, "Service Unavailable", "too many clients"));
    CloseAfterAnswer(socket);
}
