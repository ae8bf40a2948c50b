#include "fakedaemon.h"

#include <QPointer>
#include <QTimer>

FakeDaemon::FakeDaemon(Fault fault, QObject *parent) : QObject(parent), fault_(fault)
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &FakeDaemon::onNewConnection);
}

void FakeDaemon::onNewConnection()
{
    while (QTcpSocket *peer = server_.nextPendingConnection()) {
        ++connections;
        connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] {
            while (peer->canReadLine())
                onLine(peer, peer->readLine().trimmed());
        });
    }
}

QByteArray FakeDaemon::AnswerTo(const QByteArray &line)
{
    const QByteArray command = line.startsWith('+') ? line.mid(1, 1) : line.left(1);
    const QByteArray arguments = line.mid(3);
    if (command == "p")
        return "get_pos:\nAzimuth: 10.00\nElevation: 20.00\nRPRT 0\n";
    if (command == "P")
        return "set_pos: " + arguments + "\nRPRT 0\n";
    if (command == "f")
        return "get_freq:\nFrequency: 145800000\nRPRT 0\n";
    if (command == "F")
        return "set_freq: " + arguments + "\nRPRT 0\n";
    if (command == "M")
        return "set_mode: " + arguments + "\nRPRT 0\n";
    return {};  // an unknown command gets no answer, as from the real daemons
}

void FakeDaemon::onLine(QTcpSocket *peer, const QByteArray &line)
{
    received << line;
    if (line == "q") {
        peer->disconnectFromHost();
        return;
    }
    switch (fault_) {
    case Fault::None:
        peer->write(AnswerTo(line));
        break;
    case Fault::Silent:
        break;
    case Fault::Late:
        QTimer::singleShot(lateMs, peer, [peer, answer = AnswerTo(line)] { peer->write(answer); });
        break;
    case Fault::Garbage:
        peer->write(QByteArray("\x15\x03\xff\xfe garbage \x80\n", 16));
        break;
    case Fault::HalfLine:
        peer->write(AnswerTo(line).left(AnswerTo(line).indexOf('\n') + 4));
        break;
    case Fault::Reset:
        peer->abort();  // with unread bytes, or none, the peer sees its connection go
        break;
    }
}
