#pragma once

#include "sink/httpendpoint.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

// How the test server answers a request.
struct HttpTestReply {
    int status = 200;
    HttpHeaders headers;   // sent after Content-Length
    QByteArray body;
    QByteArray statusLine; // replaces "HTTP/1.1 <status> <reason>" when set
    bool silent = false;   // never answer (the connection stays open)

    static HttpTestReply Status(int status) { return HttpTestReply{status, {}, {}, {}, false}; }
    static HttpTestReply Silent() { return HttpTestReply{0, {}, {}, {}, true}; }
};

// A request as the server received it, with the number (0, 1, ...) of the connection it came on.
struct RecordedRequest : HttpRequest {
    int connection = 0;
};

// A real HTTP/1.1 server on 127.0.0.1 (a free port) that keeps connections alive and records every
// request. It answers 200 OK unless told otherwise.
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

    // A port on 127.0.0.1 on which nothing listens.
    static quint16 ClosedPort();

signals:
    void requestReceived();

private:
    void accept();
    HttpTestReply nextReply();

    QTcpServer server_;
    HttpTestReply reply_;
    QList<HttpTestReply> queued_;
    QList<RecordedRequest> requests_;
    int connections_ = 0;
};
