#pragma once

#include "kiss/kissdeframer.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <optional>

// The text of a connection state number and the lamp colour (0xRRGGBB) that goes with it; states
// outside 0..9 have an empty text and no colour (the lamp keeps its colour).
struct ConnectionStateDisplay {
    QString text;
    std::optional<quint32> colour;
};

ConnectionStateDisplay ConnectionStateText(int state);

// The receive-only client of the soundmodem's KISS TCP port. It reports its state with the
// station's state numbers: 0 closed, 4 resolving the host, 6 connecting, 7 connected, 8 after the
// peer closed its side, 9 after an error; 8 and 9 hold until close() or the next connect. Complete
// KISS frames come out one at a time, whatever the TCP reads were, in slices of a few
// milliseconds: a flood read at once is handed out over several turns of the event loop, so the
// program's timers and signals keep running. Frames that came before the peer's close are all
// handed out before the state reads 8; close() drops what is still pending.
class KissClient : public QObject {
    Q_OBJECT

public:
    explicit KissClient(QObject *parent = nullptr);
    ~KissClient() override;

    void setRemoteHost(const QString &host);
    void setRemotePort(int port);
    QString remoteHost() const;
    int remotePort() const;

    // Starts a connection and returns at once. A connect that cannot even start (no host, port out
    // of range) leaves state 9.
    void connectToRemote();
    void close();
    int state() const;

signals:
    void frameReceived(const QByteArray &rxData);
    void notice(const QString &text); // a line for the event log
    void stateChanged();

private:
    void deliverSlice();
    bool deframeNextChunk();
    void continueOrFinish();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void dropPending();
    void holdState(int state);

    QTcpSocket socket_;
    KissDeframer deframer_;
    std::deque<QByteArray> ready_; // deframed, not yet handed out
    QTimer nextSlice_;
    bool peerClosed_ = false; // the peer closed; its last bytes are still being handed out
    QString host_;
    int port_ = 0;
    std::optional<int> heldState_; // 8 or 9 until close() or the next connect
};
