#pragma once

#include "hamlib/daemonreply.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

// A command for rotctld or rigctld, complete and in range: the daemon reads tokens, not lines, so a
// missing argument would make it eat the next command, and an unknown one gets no answer at all.
struct DaemonCommand {
    QByteArray name;       // "P", "p", "F", ...
    QByteArray arguments;  // "180.00 45.00", numbers with a decimal point
    QByteArray replyName;  // the name the answer starts with: "set_pos", "get_pos", ...

    // The extended form, which the daemon answers with the command's name, its values and "RPRT n".
    QByteArray line() const;
    bool operator==(const DaemonCommand &) const = default;
};

enum class DaemonState {
    Off,         // not started, or stopped
    Connecting,  // a connection is being made
    Ready,       // connected, no command in flight
    Waiting,     // connected, one command in flight
    Pausing,     // dropped; the next connection comes after a pause
};

// The client of one Hamlib daemon on the event loop: one connection, one command in flight with a
// deadline. A timeout, the daemon's close, a reset or an answer it cannot read drops the
// connection (a late answer would otherwise answer the next command), and it connects again after
// a pause that grows from 1 s to 30 s (NextRetryPauseMs); an answered command sets the pause back.
class DaemonClient : public QObject {
    Q_OBJECT

public:
    static constexpr int DeadlineMs = 3000;      // for an answer, and for a connection to be made

    explicit DaemonClient(QObject *parent = nullptr);
    ~DaemonClient() override;

    void setRemote(const QString &host, quint16 port);
    QString remote() const;  // "host:port"

    void start();  // connects, and keeps connecting until stop()
    void stop();
    // Sends one command; only in Ready (otherwise it is not sent and false comes back).
    bool send(const DaemonCommand &command);
    // Closing: the last commands (may be empty) and "q" go out, and `finished` follows once the
    // daemon has closed, or at once when there is no connection. Nothing is tried again afterwards.
    void quit(const QByteArray &lastCommands);

    DaemonState state() const { return state_; }
    int pauseMs() const { return pauseMs_; }                 // the latest pause before connecting
    std::optional<DaemonCommand> inFlight() const { return inFlight_; }

signals:
    void connected();                                                     // Ready on a new connection
    void answered(const DaemonCommand &command, const DaemonReply &reply); // Ready again
    void dropped(const QString &why);                                     // Pausing
    void finished(bool closedByDaemon);                                   // after quit()
    void stateChanged();

private:
    void connectNow();
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onDeadline();
    void drop(const QString &why);
    void finishQuit(bool closedByDaemon);
    void setState(DaemonState state);

    QTcpSocket socket_;
    QTimer deadline_;
    QTimer pause_;
    QString host_;
    quint16 port_ = 0;
    DaemonState state_ = DaemonState::Off;
    int pauseMs_ = 0;
    bool quitting_ = false;
    std::optional<DaemonCommand> inFlight_;
    std::optional<ReplyReader> reader_;
};
