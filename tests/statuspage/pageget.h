#pragma once

#include "waitfor.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

// One GET of `path` on a new connection to the page at `pageUrl`; the body of the answer.
inline QByteArray PageBody(const QString &pageUrl, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, QUrl(pageUrl).port());
    socket.write("GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    WaitFor([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}
