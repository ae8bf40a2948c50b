#pragma once

#include "statuspage/requestreader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <optional>

class QTcpSocket;

// What one client may ask of the status page, enforced as its bytes arrive.
struct ConnectionLimits {
    int maxClients = 64;                 // open connections; when full, see GuardedListener
    int maxPerAddress = 8;               // open connections from one address (see GuardedListener)
    qint64 maxRequestBytes = 16 * 1024;  // head and body of one request (431 or 413)
    int maxHeaderLines = 64;             // request line and header lines (431)
    int requestTimeoutMs = 5000;         // from a connection's or request's first byte to the head's end (408)
    int idleTimeoutMs = 30000;           // a kept-alive connection without a request is closed
    qint64 maxUnsentBytes = 1024 * 1024; // answers not yet taken by a client asking again: it is cut
    int wrongTokensAllowed = 5;          // per address and window; then 429 until the window ends
    int wrongTokenWindowMs = 60000;      // also how often the event log tells of wrong tokens
};

class GuardedConnection;
class GuardedListener;
using RequestHandler = std::function<void(GuardedConnection &, const RequestHead &)>;

// One client's connection: it reads each request's head within the limits, hands it to the
// server, writes the answer, and closes so that the client reads the last answer before the
// close (never a reset). A slow client costs a socket and a timer, never a wait.
class GuardedConnection : public QObject {
public:
    GuardedConnection(QTcpSocket *socket, GuardedListener &listener);

    QHostAddress peer() const;
    // The request handed over was answered in full (with the token, when one is asked): this
    // connection and its address are kept before strangers when room runs out.
    void served();

    // Writes the answer to the request just handed over; `closes`: the connection ends after it
    // (always after a request with a body).
    void answer(const QByteArray &bytes, bool closes);
    // Writes a closing answer to a request not (wholly) read, and closes once the client has
    // stopped sending, so that what it sent cannot turn the close into a reset.
    void refuse(const QByteArray &bytes);
    // Closes a connection that made no request in time, to make room for a new one.
    void evict();

    bool isServed() const { return served_; }
    // Since when it waits for a request: its connection or its last answer (the listener's count).
    quint64 waitingSince() const { return waitingSince_; }

private:
    void bytesArrived();
    void readRequests();
    void timedOut();

    QTcpSocket *socket_;
    GuardedListener &listener_;
    const ConnectionLimits &limits_;
    RequestReader reader_;
    QByteArray unread_;
    QTimer timer_;
    QElapsedTimer closingFor_;
    bool closing_ = false;
    bool bodyUnread_ = false; // the request handed over has a body, never read
    bool served_ = false;
    quint64 waitingSince_ = 0;
};

// The status page's listening socket: it gives each connection its guard, and keeps room for
// a new client that asks at once, whoever holds connections open without asking. When an address
// holds maxPerAddress connections, its next one is answered 503 (loopback's 127.0.0.1 and ::1, and
// addresses that were served, are not bounded so). When maxClients are open, the connection that
// has waited longest for a request is closed to make room; only when every open one has been
// served is the new one answered 503. With TLS each connection's handshake runs on its guarded
// socket, within the same limits and deadlines as the request after it.
class GuardedListener : public QTcpServer {
    Q_OBJECT

public:
    GuardedListener(const ConnectionLimits &limits, RequestHandler handler, QObject *parent = nullptr);

    int clients() const { return int(open_.size()); }
    const ConnectionLimits &limits() const { return limits_; }
    const RequestHandler &handler() const { return handler_; }
    // A count that grows with each connection and answer: what "waited longest" compares.
    quint64 nextTicket() { return ++tickets_; }
    void trust(const QHostAddress &address);
    // Connections from now on speak TLS with this configuration; one that does not is closed.
    void serveTls(const QSslConfiguration &configuration) { tls_ = configuration; }
    bool servesTls() const { return tls_.has_value(); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QTcpSocket *newSocket();
    bool roomy(const QHostAddress &address) const;
    bool makeRoom();
    void refuse(QTcpSocket *socket);

    ConnectionLimits limits_;
    std::optional<QSslConfiguration> tls_;
    RequestHandler handler_;
    QList<GuardedConnection *> open_;
    QSet<QHostAddress> trusted_;
    quint64 tickets_ = 0;
    int lingering_ = 0;
};
