#include "httptestserver.h"

#include <QTcpSocket>

#include <memory>

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::accept);
    server_.listen(QHostAddress::LocalHost, 0);
}

quint16 HttpTestServer::port() const
{
    return server_.serverPort();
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
        auto reader = std::make_shared<HttpRequestReader>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection, reader] {
            reader->append(socket->readAll());
            while (auto request = reader->next()) {
                RecordedRequest recorded;
                static_cast<HttpRequest &>(recorded) = std::move(*request);
                recorded.connection = connection;
                requests_.append(recorded);
                const HttpTestReply reply = nextReply();
                if (!reply.silent) {
                    socket->write(HttpResponseBytes(reply.status, reply.body, reply.headers, reply.statusLine));
                    if (!recorded.keepAlive())
                        socket->disconnectFromHost();
                }
                emit requestReceived();
            }
            if (reader->failed()) {
                socket->write(HttpResponseBytes(400, reader->error().toUtf8()));
                socket->disconnectFromHost();
            }
        });
    }
}
