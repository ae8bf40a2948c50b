#pragma once

#include "stationfixture.h"
#include "waitfor.h"

#include "passes/unattended.h"
#include "statuspage/statuspage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// A station with its status page on a free loopback port, and one GET at a time on it.
class StationWithPage : public StationFixture {
protected:
    void startWithPage(const StationOptions &options = {})
    {
        start(options);
        unattended = std::make_unique<Unattended>(station->forPasses(), clock);
        page = std::make_unique<StatusPage>(station->view(), *unattended, clock);
        ASSERT_EQ(page->start({QHostAddress(QHostAddress::LocalHost), 0, {}}), QString());
    }

    // One GET of `path` on a new connection; the body of the answer.
    QByteArray get(const QByteArray &path) const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, QUrl(page->url()).port());
        socket.write("GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        WaitFor([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
        return answer.mid(answer.indexOf("\r\n\r\n") + 4);
    }

    std::unique_ptr<Unattended> unattended;
    std::unique_ptr<StatusPage> page;
};
