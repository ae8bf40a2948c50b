/*
 * Keeps one connection to the local server and, on each timer tick, sends the prepared GET unless
 * an answer is still due; read gathers bytes until a whole response is in. waiting_ joins the two:
 * ask sets it, a full answer or a disconnect clears it.
 */
#include "poller.h"

Poller::Poller(quint16 port, const QByteArray &path, int everyMs, QObject *parent)
    : QObject(parent), port_(port), request_("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
{
    connect(&socket_, &QTcpSocket::readyRead, this, &Poller::read);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (waiting_)
            ++failures_;
        waiting_ = false;
    });
    connect(&timer_, &QTimer::timeout, this, &Poller::ask);
    socket_.connectToHost(QHostAddress::LocalHost, port);
    timer_.start(everyMs);
}

void Poller::ask()
{
    if (waiting_)
        return;
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        socket_.connectToHost(QHostAddress::LocalHost, port_);
    waiting_ = true;
    sinceAsked_.start();
    socket_.write(request_);
}

void Poller::read()
{
    received_ += socket_.readAll();
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const qsizetype at = received_.indexOf("\r\nContent-Length: ");
    // Content-Length counts only inside the header block; without it the body is empty. 18 is the
    // length of the searched prefix.
    const qint64 length = at < 0 || at > end ? 0 : received_.mid(at + 18, end - at - 18).split('\r').first().toLongLong();
    if (received_.size() < end + 4 + length)
        return;
    if (!received_.startsWith("HTTP/1.1 200"))
        ++failures_;
    lastBody_ = received_.mid(end + 4, length);
    received_.remove(0, end + 4 + length);
    slowestMs_ = std::max(slowestMs_, sinceAsked_.elapsed());
    ++answers_;
    waiting_ = false;
}
