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
    ~XSession() { stop(); }

    static bool Installed()
    {
        for (const char *program : {"Xvfb", "openbox", "xwininfo", "xprop"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                return false;
        }
        return true;
    }

    // Starts the server on a display it picks itself (so parallel tests never share one), then the
    // window manager; on a busy machine a start that did not come up is tried again.
    bool start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (startOnce())
                return true;
            stop();
        }
        return false;
    }

    // Why the last start failed, from the server's own words.
    QString problem() const { return problem_; }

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
    bool startOnce()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        if (!WaitFor([&] {
                number += server_.readAllStandardOutput();
                return number.contains('\n') || server_.state() == QProcess::NotRunning;
            }, 10000) || !number.contains('\n')) {
            problem_ = QString::fromLocal8Bit(server_.readAllStandardError()).trimmed();
            return false;
        }
        display_ = u':' + QString::fromLatin1(number.trimmed());
        windowManager_.setProcessEnvironment(environment());
        windowManager_.start(QStringLiteral("openbox"), {});
        problem_ = QStringLiteral("the window manager did not come up");
        return WaitFor([this] { return run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                           QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id"); },
                       10000); // a loaded machine starts them slowly
    }

    void stop()
    {
        for (QProcess *p : {&windowManager_, &server_}) {
            p->terminate();
            WaitFor([p] { return p->state() == QProcess::NotRunning; }, 2000);
        }
    }

    QString problem_;
    QString display_;
    QProcess server_;
    QProcess windowManager_;
};
