#pragma once

#include "sink/httpendpoint.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// How the test server answers a request.
struct HttpTestReply {
    int status = 200;
    HttpHeaders headers;   // sent after Content-Length
    QByteArray body;
    QByteArray statusLine; // replaces "HTTP/1.1 <status> <reason>" when set
    bool silent = false;   // never answer (the connection stays open)
    int delayMs = 0;       // answer this long after the request arrived
    // Close the connection instead of answering: at once, or after the head and half the body.
    enum class Cut { None, BeforeAnswer, MidAnswer } cut = Cut::None;

    static HttpTestReply Status(int status) { return HttpTestReply{status, {}, {}, {}, false}; }
    static HttpTestReply Silent() { return HttpTestReply{0, {}, {}, {}, true}; }
    static HttpTestReply Cutting(Cut cut)
    {
        HttpTestReply reply{201, {}, "accepted, thank you", {}, false};
        reply.cut = cut;
        return reply;
    }
};

// A request as the server received it, with the number (0, 1, ...) of the connection it came on.
struct RecordedRequest : HttpRequest {
    int connection = 0;
};

// A real HTTP/1.1 server on 127.0.0.1 (a free port) that keeps connections alive and records every
// request. It answers 200 OK unless told otherwise; answers can be delayed, cut short or refused.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    explicit HttpTestServer(QObject *parent = nullptr);

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString &path = QStringLiteral("/")) const;

    // The answer to every later request.
    void setReply(const HttpTestReply &reply);
    // The answer to one later request, ahead of the one setReply gives; several are used in order.
    void queueReply(const HttpTestReply &reply);

    const QList<RecordedRequest> &requests() const;
    int connectionCount() const;

    // Goes down (stops listening and drops every connection) and comes back on the same port.
    void stop();
    bool restart();

    // A port on 127.0.0.1 on which nothing listens.
    static quint16 ClosedPort();

signals:
    void requestReceived();

private:
    void accept();
    HttpTestReply nextReply();
    void answer(QTcpSocket *socket, const HttpTestReply &reply, bool keepAlive);

    QTcpServer server_;
    quint16 port_ = 0;
    QList<QPointer<QTcpSocket>> sockets_;
    HttpTestReply reply_;
    QList<HttpTestReply> queued_;
    QList<RecordedRequest> requests_;
    int connections_ = 0;
};
