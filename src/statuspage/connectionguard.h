#pragma once

#include "statuspage/requestreader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class QTcpSocket;

// What one client may ask of the status page, enforced as its bytes arrive.
struct ConnectionLimits {
    int maxClients = 64;                 // open connections; more are answered 503 and closed
    qint64 maxRequestBytes = 16 * 1024;  // head and body of one request (431 or 413)
    int maxHeaderLines = 64;             // request line and header lines (431)
    int requestTimeoutMs = 10000;        // from a request's first byte to its end (408)
    int idleTimeoutMs = 30000;           // a kept-alive connection without a request is closed
    qint64 maxUnsentBytes = 1024 * 1024; // answers not yet taken by a client asking again: it is cut
};

class GuardedConnection;
using RequestHandler = std::function<void(GuardedConnection &, const RequestHead &)>;

// One client's connection: it reads each request's head within the limits, hands it to the
// server, writes the answer, and closes so that the client reads the last answer before the
// close (never a reset). A slow client costs a socket and a timer, never a wait.
class GuardedConnection : public QObject {
public:
    GuardedConnection(QTcpSocket *socket, const ConnectionLimits &limits, const RequestHandler &handler);

    // Writes the answer to the request just handed over; `closes`: the connection ends after it
    // (always after a request with a body).
    void answer(const QByteArray &bytes, bool closes);
    // Writes a closing answer to a request not (wholly) read, and closes once the client has
    // stopped sending, so that what it sent cannot turn the close into a reset.
    void refuse(const QByteArray &bytes);

private:
    void bytesArrived();
    void readRequests();
    void timedOut();

    QTcpSocket *socket_;
    const ConnectionLimits &limits_;
    const RequestHandler &handler_;
    RequestReader reader_;
    QByteArray unread_;
    QTimer timer_;
    QElapsedTimer closingFor_;
    bool closing_ = false;
    bool bodyUnread_ = false; // the request handed over has a body, never read
};

// The status page's listening socket: it bounds the number of clients and gives each connection
// its guard.
class GuardedListener : public QTcpServer {
    Q_OBJECT

public:
    GuardedListener(const ConnectionLimits &limits, RequestHandler handler, QObject *parent = nullptr);

    int clients() const { return clients_; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ConnectionLimits limits_;
    RequestHandler handler_;
    int clients_ = 0;
};
