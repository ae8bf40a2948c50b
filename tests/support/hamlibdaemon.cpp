#include "hamlibdaemon.h"

#include <QStandardPaths>
#include <QTcpServer>

namespace {

quint16 FreeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

HamlibDaemon::HamlibDaemon(Kind kind, QObject *parent) : QObject(parent), kind_(kind)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&process_, &QProcess::readyRead, this, [this] {
        output_ += QString::fromLocal8Bit(process_.readAll());
    });
    probeTimer_.setInterval(20);
    connect(&probeTimer_, &QTimer::timeout, this, &HamlibDaemon::probe);
    connect(&probe_, &QTcpSocket::connected, this, [this] {
        probe_.abort();
        probeTimer_.stop();
        listening_ = true;
        emit listening();
    });
}

// The test ends: the daemon must not outlive it (a bounded wait at teardown).
HamlibDaemon::~HamlibDaemon()
{
    process_.disconnect(this);
    probe_.disconnect(this);
    process_.kill();
    process_.waitForFinished(2000);
}

bool HamlibDaemon::Installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("rotctld")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("rigctld")).isEmpty();
}

void HamlibDaemon::start(bool verbose)
{
    // A daemon just killed may not have been reaped yet: it starts again once it has.
    if (process_.state() != QProcess::NotRunning) {
        connect(&process_, &QProcess::finished, this, [this, verbose] { start(verbose); }, Qt::SingleShotConnection);
        return;
    }
    if (port_ == 0)
        port_ = FreeLoopbackPort();
    listening_ = false;
    QStringList args{QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port_)};
    args << extra_;
    if (verbose)
        args << QStringLiteral("-vvvvv");
    process_.start(kind_ == Kind::Rotator ? QStringLiteral("rotctld") : QStringLiteral("rigctld"), args);
    probeTimer_.start();
}

void HamlibDaemon::kill()
{
    probeTimer_.stop();
    probe_.abort();
    listening_ = false;
    process_.kill();
}

void HamlibDaemon::probe()
{
    if (probe_.state() == QAbstractSocket::UnconnectedState)
        probe_.connectToHost(QHostAddress::LocalHost, port_);
    else if (probe_.state() != QAbstractSocket::ConnectedState)
        probe_.abort();  // refused or still trying: again at the next tick
}
