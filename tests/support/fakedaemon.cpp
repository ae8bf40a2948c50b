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

QByteArray FakeDaemon::AnswerTo(const QByteArray &line, int code)
{
    const bool extended = line.startsWith('+');
    const QByteArray command = (extended ? line.mid(1) : line).split(' ').value(0);
    const QByteArray arguments = line.mid(command.size() + (extended ? 2 : 1));
    const QByteArray end = "RPRT " + QByteArray::number(code) + '\n';
    if (command == "\\dump_state")
        return "dump_state:\nrotctld Protocol Ver: 1\nRotor Model: 1\nMinimum Azimuth: -360.000000\n"
               "Maximum Azimuth: 720.000000\nMinimum Elevation: 0.000000\nMaximum Elevation: 180.000000\n"
               "South Zero: 0\nrot_type=AzEl\ndone\n" + end;
    if (command == "p")
        return "get_pos:\n" + (code == 0 ? QByteArray("Azimuth: 10.00\nElevation: 20.00\n") : QByteArray()) + end;
    if (command == "f")
        return "get_freq:\n" + (code == 0 ? QByteArray("Frequency: 145800000\n") : QByteArray()) + end;
    if (command == "S")
        return "stop:\n" + end;
    const QByteArray setName = command == "P" ? "set_pos" : command == "F" ? "set_freq" : command == "M" ? "set_mode" : "";
    if (!setName.isEmpty())
        return setName + ": " + arguments + '\n' + end;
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
        peer->write(AnswerTo(line, line.startsWith("+P ") && line.split(' ').value(2).toDouble() > refusedAbove ? -1 : 0));
        break;
    case Fault::Refusing:
        peer->write(AnswerTo(line, -1));  // invalid argument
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
