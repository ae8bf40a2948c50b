#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A stand-in for rotctld or rigctld on a loopback port, for the faults a real daemon cannot show.
// It keeps every line it received. Answering, it plays a dummy rotator and radio that stand still;
// the rotator reaches whatever conf.ini can ask for.
class FakeDaemon : public QObject {
    Q_OBJECT

public:
    enum class Fault {
        None,      // answers every command at once
        Silent,    // never answers
        Late,      // answers after lateMs
        Garbage,   // answers with bytes no daemon writes
        HalfLine,  // answers with its first line and the start of the next, then nothing
        Reset,     // drops the connection (a reset) on every command
        Refusing,  // answers every command with "RPRT -1" (a radio that does not cover the band)
    };

    explicit FakeDaemon(Fault fault = Fault::None, QObject *parent = nullptr);

    quint16 port() const { return server_.serverPort(); }
    void setFault(Fault fault) { fault_ = fault; }
    int lateMs = 3500;
    // A rotator that says it reaches elevation 180 but refuses ("RPRT -1") positions above this.
    double refusedAbove = 180;

    QList<QByteArray> received;  // every line, without its line end
    int connections = 0;

private:
    void onNewConnection();
    void onLine(QTcpSocket *peer, const QByteArray &line);
    static QByteArray AnswerTo(const QByteArray &line, int code = 0);

    QTcpServer server_;
    Fault fault_;
};
