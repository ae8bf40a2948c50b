#pragma once

#include "kiss/catalogue.h"
#include "kiss/kissclient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Soundmodem;

// The station's link to its soundmodem: the KISS client, the soundmodem process, the remote host
// and port, the reconnect policy and the texts and lamp colour of the connection.
class KissLink : public QObject {
    Q_OBJECT

public:
    // Gives the old soundmodem time to let go of its port and the new one time to open it.
    static constexpr int SwitchPauseMs = 300;

    explicit KissLink(QObject *parent = nullptr);
    ~KissLink() override;

    // The remote as configured. The client takes a port in 0..65535 as it is; another one is not
    // handed to it, so connecting then fails as for a missing port.
    void setRemote(const QString &host, std::optional<qint64> port);
    // After a selection without a catalogue line: the client leaves the catalogue's port for the
    // remote of conf.ini (`host`, `port`) and connects there.
    void fallBackTo(const QString &host, std::optional<qint64> port);
    QString host() const { return host_; }
    std::optional<qint64> port() const { return port_; }
    QString portText() const;          // empty while no port was ever given
    QString remote() const;            // "host:port" as configured
    QString clientHost() const;        // the remote the client connects to
    int clientPort() const;

    KissState state() const;
    // Why the connection failed, while it is in "Error"; empty otherwise.
    QString errorText() const;
    // Seconds until the connection is tried again, while a failed one waits for its next try.
    std::optional<int> secondsToNextTry() const { return retryCountdown_; }
    qint64 soundmodemPid() const;
    QString connectionLine() const { return connectionLine_; }
    quint32 lampColour() const { return lampColour_; }

    // Connects anew, whatever the state was; supervise() keeps it connected until stop().
    void start();
    void stop();

    // The 1 s supervision: the connection line is rebuilt (it is logged when it changed), and with
    // keepConnected a closed or peer-closed connection is opened again, and a failed one is tried
    // again after a pause that grows from 1 s to 30 s.
    void supervise(bool keepConnected);
    // The operator ticks or clears "TCP client".
    void setKeepConnected(bool keepConnected);

    // A selection's soundmodem switch: the client closes, the old soundmodem ends, the new one starts
    // and the client connects to its port, with pauses between that let ports go and open. Each step
    // follows the one before from the event loop (a program slow to start or to end holds nothing
    // up); `done` runs after the last step.
    void switchSoundmodem(const SoundmodemPlan &plan, std::function<void()> done);

    // Closing: the connection closes and the soundmodem ends, from the event loop. With `ended` the
    // program is ending: a switch under way goes no further, and `ended` runs once the soundmodem
    // is gone.
    void shutDown(std::function<void()> ended = {});

signals:
    void frameReceived(const QByteArray &rxData);
    void notice(const QString &text);              // a line for the event log
    void connectionLineLogged(const QString &line); // a new connection line, logged without time

private:
    void startSoundmodem(const SoundmodemPlan &plan, std::function<void()> done);
    void awaitSoundmodem(const QMetaObject::Connection &step);
    QString stateText();
    QString errorDetail(bool keepConnected) const;
    void applyRemote();
    void retryAfterPause();
    void resetRetry();

    KissClient *client_;
    Soundmodem *soundmodem_;
    QMetaObject::Connection waitingFor_; // the switch's next step, once the soundmodem ended or started
    bool ending_ = false;                // the program is ending: a switch under way goes no further
    QString host_;
    std::optional<qint64> port_;
    QString connectionLine_;
    QString loggedLine_;
    quint32 lampColour_ = 0xC0C0C0;
    bool retrying_ = false;             // a try from "Error" is under way
    int retryPauseMs_ = 0;              // before the latest try
    std::optional<int> retryCountdown_; // ticks until the next try
};
