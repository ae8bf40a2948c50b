#pragma once

#include "sink/httpendpoint.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

struct SinkOptions {
    QHostAddress bind = QHostAddress::LocalHost;
    quint16 port = 0;
    QString outPath;     // JSON lines file; empty: none
    int acceptStatus = 201; // the status of a valid post
};

// A telemetry endpoint that checks each upload form, answers it, prints one line per request on
// standard output and, when asked, appends one JSON object per request to a file.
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
        QString problem;
    };

    void accept();
    void serve(QTcpSocket *socket, int connection, HttpRequestReader &reader);
    Verdict judge(const HttpRequest &request) const;
    void report(const HttpRequest &request, int connection, const Verdict &verdict) const;

    SinkOptions options_;
    QTcpServer server_;
    int connections_ = 0;
};
