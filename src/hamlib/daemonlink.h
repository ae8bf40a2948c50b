#pragma once

#include "hamlib/daemonclient.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

// What RotatorLink and RigLink share: the client of one daemon, a question asked first on every
// connection (optional), the values the station wants set (sent when they change, and all again
// on every new connection), a reading taken every poll interval and right after a value was set,
// and the event-log lines: one per change of the connection's condition, and for each command one
// when it starts failing, one when it fails another way and one when it works again, each with
// how often the error before it came. Every error is counted; the last value the daemon called
// invalid is not sent again.
class DaemonLink : public QObject {
    Q_OBJECT

public:
    // `what` names the link in the event log ("Rotator", "Radio").
    DaemonLink(const QString &what, QObject *parent = nullptr);
    ~DaemonLink() override;

    void setRemote(const QString &host, quint16 port);
    QString remote() const { return client_.remote(); }
    void setPollInterval(int ms);
    // Hurried (a pass is on or about to start): a lost connection is tried again at least every
    // DaemonClient::HurriedPauseMs.
    void setHurried(bool hurried) { client_.setHurried(hurried); }
    void start();
    void stop();

    DaemonState state() const { return client_.state(); }
    bool isAnswering() const { return answering_; }  // a command was answered on this connection
    int errorCount() const { return errorCount_; }
    QString lastError() const { return lastError_; }
    QString conditionText() const;  // for the status lines: "connected", "no answer ...", ...

signals:
    void notice(const QString &line);  // for the event log
    void sent(const DaemonCommand &command);
    void exchanged(const DaemonCommand &command, const DaemonReply &reply);
    void changed();                    // a reading, a state or an error changed
    void closed(bool closedByDaemon);  // after quit()
    void renewed();                    // a new connection: the daemon may have started over

protected:
    // The set commands in the order they go out ("M" before "F"), each with the name of its answer.
    struct Setting {
        QByteArray name;
        QByteArray replyName;
        std::optional<QByteArray> wanted;   // arguments to set
        std::optional<QByteArray> applied;  // arguments the daemon took on this connection
        bool heldBack = false;              // failed; tried again at the next reading
        std::optional<QByteArray> refused;  // the last arguments the daemon called invalid
        bool readFirst = false;             // a new value waits for a fresh reading
        bool readPending = false;
    };

    // `readFirst`: each new value goes out only after a reading taken since it was wanted, so
    // that what someone else set on the device in the meantime is seen before it is overwritten.
    void addSetting(const QByteArray &name, const QByteArray &replyName, bool readFirst = false);
    void setReading(const QByteArray &name, const QByteArray &replyName);
    // Asked first on every connection, before any value goes out; the answer goes to takeGreeting.
    void setGreeting(const QByteArray &name, const QByteArray &replyName);
    // `again`: sent even when the daemon took the same value before (the operator may have
    // changed it since).
    void want(const QByteArray &name, const QByteArray &arguments, bool again = false);
    // No value wanted any more: not sent again, not even on a new connection.
    void forget(const QByteArray &name);
    // A value wanted that the daemon has not taken yet (and did not refuse).
    bool isPending(const QByteArray &name) const;
    // Closing: `lastCommands` (complete lines) and "q" go out; `closed` follows.
    void quit(const QByteArray &lastCommands);
    // A reading came back done ("RPRT 0"); a value wanted from here goes out without another.
    virtual void takeReading(const DaemonReply &reply) = 0;
    // The greeting's answer, done ("RPRT 0") or not; the values wanted go out after it.
    virtual void takeGreeting(const DaemonReply &) {}

private:
    void pump();
    void onAnswered(const DaemonCommand &command, const DaemonReply &reply);
    void onConnected();
    void onDropped(const QString &why);
    void takeError(const DaemonCommand &command, int code);
    void takeSuccess(const DaemonCommand &command);
    void logCondition(const QString &condition);
    Setting *settingNamed(const QByteArray &name);

    QString what_;
    DaemonClient client_;
    std::vector<Setting> settings_;
    DaemonCommand reading_;
    DaemonCommand greeting_;
    bool greeted_ = false;  // the greeting was answered on this connection
    QTimer pollTimer_;
    bool readingDue_ = true;
    bool answering_ = false;
    QString loggedCondition_;
    QString dropReason_;
    // A command failing: the error's code and how often it came. At most one per command name.
    struct Failing {
        QByteArray name;
        int code = 0;
        QString text;
        int times = 0;
    };
    std::vector<Failing> failing_;
    QString lastError_;  // shown until another error replaces it
    int errorCount_ = 0;
};
