/*
 * Serves HTTP/1.1 on a loopback port for tests. accept() takes each new connection, gives it a
 * connection number and its own request reader, and on every complete request records it, picks an
 * answer with nextReply() and hands it to answer(), at once or after the reply's delay. answer()
 * writes the response, cuts the connection short, or stays silent, as the reply says. stop() and
 * restart() share port_, so the server comes back on the port the constructor was given.
 */
#include "httptestserver.h"

#include <QTimer>

#include <memory>

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::accept);
    // Port 0 lets the system pick a free port; port_ keeps it so restart() can listen on that same
    // port after close().
    server_.listen(QHostAddress::LocalHost, 0);
    port_ = server_.serverPort();
}

quint16 HttpTestServer::port() const
{
    return port_;
}

void HttpTestServer::stop()
{
    server_.close();
    // A QPointer turns null once its socket was deleted after disconnecting, so only sockets still
    // alive are aborted.
    for (const QPointer<QTcpSocket> &socket : std::as_const(sockets_)) {
        if (socket)
            socket->abort();
    }
    sockets_.clear();
}

bool HttpTestServer::restart()
{
    return server_.listen(QHostAddress::LocalHost, port_);
}

QString HttpTestServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpTestServer::setReply(const HttpTestReply &reply)
{
    reply_ = reply;
}

void HttpTestServer::queueReply(const HttpTestReply &reply)
{
    queued_.append(reply);
}

const QList<RecordedRequest> &HttpTestServer::requests() const
{
    return requests_;
}

int HttpTestServer::connectionCount() const
{
    return connections_;
}

quint16 HttpTestServer::ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when `probe` goes
}

HttpTestReply HttpTestServer::nextReply()
{
    return queued_.isEmpty() ? reply_ : queued_.takeFirst();
}

void HttpTestServer::accept()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        const int connection = connections_++;
        sockets_.append(socket);
        // One reader per connection, held by shared_ptr in the lambda, because the bytes of one
        // request may arrive over several readyRead signals.
        auto reader = std::make_shared<HttpRequestReader>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection, reader] {
            reader->append(socket->readAll());
            while (auto request = reader->next()) {
                RecordedRequest recorded;
                // The cast assigns only the HttpRequest base of the record; its connection number
                // is set just below.
                static_cast<HttpRequest &>(recorded) = std::move(*request);
                recorded.connection = connection;
                requests_.append(recorded);
                const HttpTestReply reply = nextReply();
                const bool keepAlive = recorded.keepAlive();
                if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, [this, socket, reply, keepAlive] {
                        answer(socket, reply, keepAlive);
                    });
                else
                    answer(socket, reply, keepAlive);
                emit requestReceived();
            }
            // Bytes the reader cannot parse get a 400 carrying the reader's error, and the
            // connection is closed.
            if (reader->failed()) {
                socket->write(HttpResponseBytes(400, reader->error().toUtf8()));
                socket->disconnectFromHost();
            }
        });
    }
}

void HttpTestServer::answer(QTcpSocket *socket, const HttpTestReply &reply, bool keepAlive)
{
    if (reply.silent)
        return;
    const QByteArray bytes = HttpResponseBytes(reply.status, reply.body, reply.headers, reply.statusLine);
    switch (reply.cut) {
    case HttpTestReply::Cut::BeforeAnswer:
        socket->disconnectFromHost();
        return;
    case HttpTestReply::Cut::MidAnswer:
        // Keeps the head and the first half of the body: a 19-byte body drops 19 / 2 = 9 bytes, so
        // 10 body bytes are sent.
        socket->write(bytes.left(bytes.size() - reply.body.size() / 2));
        socket->disconnectFromHost();
        return;
    case HttpTestReply::Cut::None:
        break;
    }
    socket->write(bytes);
    // The connection stays open for keep-alive requests, so later requests reuse it and
    // connectionCount() does not grow.
    if (!keepAlive)
        socket->disconnectFromHost();
}
