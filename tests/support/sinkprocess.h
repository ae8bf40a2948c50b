#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The tellwick-sink tool as built, on a free port, recording every request into a JSON-lines file.
class SinkProcess {
public:
    explicit SinkProcess(QString recordPath);
    ~SinkProcess();

    // Starts the sink with these further options; false (with a test failure) when it does not listen.
    bool start(const QStringList &options = {});
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString &path = QStringLiteral("/api/telemetry/")) const;
    // Every request recorded so far, oldest first.
    QList<QJsonObject> records() const;
    // What the sink printed on standard output since the last call.
    QByteArray takeOutput();

private:
    QString recordPath_;
    QProcess process_;
    QString port_;
};
