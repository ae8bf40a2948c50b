#pragma once

#include <QObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

// A real rotctld or rigctld (Debian's libhamlib-utils) with its dummy model on a free loopback
// port, for the tests and the benchmark. The dummy rotator turns at a finite speed, as a real one.
class HamlibDaemon : public QObject {
    Q_OBJECT

public:
    enum class Kind { Rotator, Rig };

    explicit HamlibDaemon(Kind kind, QObject *parent = nullptr);
    ~HamlibDaemon() override;

    static bool Installed();

    // Passed to the daemon at the next start: "-C", "max_el=90" sets its dummy's limits.
    void setExtraArguments(const QStringList &arguments) { extra_ = arguments; }

    // Starts the daemon, on the port of the first start when it ran before; `listening` follows
    // once it accepts connections. With `verbose` it logs every command it takes (see output()).
    void start(bool verbose = false);
    // Ends it at once, as a crash or a pulled plug would.
    void kill();
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    bool isListening() const { return listening_; }
    quint16 port() const { return port_; }
    QString output() const { return output_; }

signals:
    void listening();

private:
    void probe();

    Kind kind_;
    QProcess process_;
    QTcpSocket probe_;
    QTimer probeTimer_;
    quint16 port_ = 0;
    bool listening_ = false;
    QString output_;
    QStringList extra_;
};
