#pragma once

// A private X server with a window manager, for what only a real display shows: where a window
// manager puts a frame, which caption it gets. Tests skip when the programs are not installed.
#include "waitfor.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

class XSession {
public:
    XSession() = default;
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    ~XSession()
    {
        for (QProcess *p : {&windowManager_, &server_}) {
            p->terminate();
            WaitFor([p] { return p->state() == QProcess::NotRunning; }, 2000);
        }
    }

    static bool Installed()
    {
        for (const char *program : {"Xvfb", "openbox", "xwininfo", "xprop"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                return false;
        }
        return true;
    }

    // Starts the server on a display it picks itself (so parallel tests never share one), then the
    // window manager.
    bool start()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        if (!WaitFor([&] { number += server_.readAllStandardOutput(); return number.contains('\n'); }, 10000))
            return false;
        display_ = u':' + QString::fromLatin1(number.trimmed());
        windowManager_.setProcessEnvironment(environment());
        windowManager_.start(QStringLiteral("openbox"), {});
        return WaitFor([this] { return run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                           QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id"); },
                       10000); // a loaded machine starts them slowly
    }

    // The environment of a program on this display, with Qt drawing there.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Standard output of a short X client program run on this display.
    QByteArray run(const QString &program, const QStringList &arguments) const
    {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(program, arguments);
        WaitFor([&] { return client.state() == QProcess::NotRunning; }, 5000);
        return client.readAllStandardOutput();
    }

    // The ids of the viewable windows whose WM_CLASS names `windowClass`.
    QList<QByteArray> viewableWindows(const QByteArray &windowClass) const
    {
        QList<QByteArray> ids;
        for (const QByteArray &line : run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            const QByteArray id = line.trimmed().split(' ').value(0);
            if (!line.contains("(\"" + windowClass + "\"") || !id.startsWith("0x"))
                continue;
            if (run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(id)}).contains("IsViewable"))
                ids.append(id);
        }
        return ids;
    }

private:
    QString display_;
    QProcess server_;
    QProcess windowManager_;
};
