#pragma once

#include "kiss/kissdeframer.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <optional>

// The states of the KISS connection. The numbers are the station's state numbers, which the
// connection texts are indexed by; PeerClosing and Error hold until close() or the next connect.
enum class KissState {
    Closed = 0,
    Resolving = 4,
    Connecting = 6,
    Connected = 7,
    PeerClosing = 8, // the peer closed its side
    Error = 9,
};

// The text of a connection state number and the lamp colour (0xRRGGBB) that goes with it; states
// outside 0..9 have an empty text and no colour (the lamp keeps its colour).
struct ConnectionStateDisplay {
    QString text;
    std::optional<quint32> colour;
};

ConnectionStateDisplay ConnectionStateText(int state);
ConnectionStateDisplay ConnectionStateText(KissState state);

// The receive-only client of the soundmodem's KISS TCP port. Complete KISS frames come out one at
// a time, whatever the TCP reads were, in slices of a few milliseconds: a flood read at once is
// handed out over several turns of the event loop, so the program's timers and signals keep
// running. Frames that came before the peer's close are all handed out before the state reads
// PeerClosing; close() drops what is still pending.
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
    KissState state() const;
    // Why the state is Error ("Connection refused", "no port given"); empty otherwise.
    QString errorText() const { return state() == KissState::Error ? errorText_ : QString(); }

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
    void holdState(KissState state);

    QTcpSocket socket_;
    KissDeframer deframer_;
    std::deque<QByteArray> ready_; // deframed, not yet handed out
    QTimer nextSlice_;
    bool peerClosed_ = false; // the peer closed; its last bytes are still being handed out
    QString host_;
    int port_ = 0;
    std::optional<KissState> heldState_; // PeerClosing or Error until close() or the next connect
    QString errorText_;
};
