#pragma once

#include "sink/httpendpoint.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

struct SinkOptions {
    QHostAddress bind = QHostAddress::LocalHost;
    quint16 port = 0;
    QString outPath;     // JSON lines file; empty: none
    int acceptStatus = 201; // the status of a valid post
    QByteArray path = "/api/telemetry/"; // where posts are taken; the same without its last "/" is redirected
    int movedStatus = 301;  // the redirect's status
    QStringList satellites; // the catalogue numbers taken; empty: all
};

// A telemetry endpoint that checks each upload form as a telemetry database does, answers it (a
// refusal names the fields at fault), prints one line per request on standard output and, when
// asked, appends one JSON object per request to a file. Posts go to one path; the same path
// without its final "/" is redirected to it, as such servers do.
class SinkServer : public QObject {
    Q_OBJECT
public:
    explicit SinkServer(const SinkOptions &options, QObject *parent = nullptr);
    bool listen();
    QString errorString() const;
    quint16 port() const;

private:
    struct Verdict {
        int status;
        QString problem;     // the answer's body; empty when the post is taken
        QByteArray location; // where a redirect points
    };

    void accept();
    void serve(QTcpSocket *socket, int connection, HttpRequestReader &reader);
    Verdict judge(const HttpRequest &request) const;
    void report(const HttpRequest &request, int connection, const Verdict &verdict) const;

    SinkOptions options_;
    QTcpServer server_;
    int connections_ = 0;
};
