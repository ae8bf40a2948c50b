#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QTcpServer>

class ConnectionWatch;
class QTcpSocket;

// What one client may ask of the status page. The HTTP library bounds none of this itself: it
// keeps a request whole in memory however long it grows, takes any number of header lines and
// waits for a stalled client forever. The listener enforces these before the library reads a byte.
struct ConnectionLimits {
    int maxClients = 64;                 // open connections; more are answered 503 and closed
    qint64 maxRequestBytes = 16 * 1024;  // head and body of one request (431 or 413)
    int maxHeaderLines = 64;             // request line and header lines (431)
    int requestTimeoutMs = 10000;        // from a request's first byte to its end (408)
    int idleTimeoutMs = 30000;           // a kept-alive connection without a request is closed
    qint64 maxUnsentBytes = 1024 * 1024; // answers not yet taken by a client asking again: it is cut
};

// Follows the bytes of one request as they arrive: where its head ends and how many lines it has.
// It only counts; the HTTP library reads the request.
class RequestHeadScan {
public:
    enum class Verdict { Fine, HeadTooLarge, TooLarge };

    explicit RequestHeadScan(const ConnectionLimits &limits) : limits_(limits) {}
    Verdict feed(QByteArrayView bytes);
    void reset();
    bool started() const { return bytes_ > 0; }
    // The request line ends in "HTTP/1.0": the connection closes after the answer unless kept alive.
    bool http10() const { return requestLineEnd_ == " HTTP/1.0"; }

private:
    const ConnectionLimits &limits_;
    qint64 bytes_ = 0;
    qint64 headBytes_ = 0; // bytes of the head so far, or all of it once it ended
    int lines_ = 0;
    qint64 lineLength_ = 0;
    bool headEnded_ = false;
    QByteArray requestLineEnd_; // the request line's last 9 bytes
};

// The status page's listening socket: it bounds the number of clients and watches every
// connection for the limits above, answering 503, 431, 413 or 408 and closing it when one is
// passed. A slow client costs a socket and a timer, never a wait.
class GuardedListener : public QTcpServer {
    Q_OBJECT

public:
    explicit GuardedListener(const ConnectionLimits &limits, QObject *parent = nullptr);

    int clients() const { return clients_; }
    // Whether the request now read on `socket` was an HTTP/1.0 one.
    bool http10(QTcpSocket *socket) const;
    // The request on `socket` has been answered: the next one starts afresh.
    void answered(QTcpSocket *socket);

    // A complete answer that closes the connection: status line, plain-text body, no keep-alive.
    static QByteArray ClosingAnswer(int status, const QByteArray &reason, const QByteArray &text);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);

    ConnectionLimits limits_;
    int clients_ = 0;
    QHash<QTcpSocket *, ConnectionWatch *> watches_; // owned by their sockets
};
