/*
 * Starts tellwick-sink from TELLWICK_BIN on port 0, reads the port it picked from the first line
 * it prints, and reads back the JSON-lines record file it writes.
 */
#include "sinkprocess.h"

#include "waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

SinkProcess::SinkProcess(QString recordPath) : recordPath_(std::move(recordPath)) {}

SinkProcess::~SinkProcess()
{
    process_.kill();
    // Waits, by default up to 5 s, so the killed process is gone before process_ is destroyed.
    WaitFor([this] { return process_.state() == QProcess::NotRunning; });
}

bool SinkProcess::start(const QStringList &options)
{
    const QString bin = qEnvironmentVariable("TELLWICK_BIN");
    EXPECT_FALSE(bin.isEmpty()) << "TELLWICK_BIN must name the folder of the built tools";
    process_.start(bin + QStringLiteral("/tellwick-sink"),
                   QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--out"), recordPath_} + options);
    // Either a whole first line or the process ending stops the wait; a timeout returns false at
    // once.
    if (!WaitFor([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }))
        return false;
    const QString first = QString::fromUtf8(process_.readLine()).trimmed();
    EXPECT_TRUE(first.startsWith(QStringLiteral("tellwick-sink listening on 127.0.0.1:"))) << first.toStdString();
    // The text after the last colon is the port, so "...127.0.0.1:40123" gives "40123"; an empty
    // port makes start return false.
    port_ = first.section(u':', -1);
    return !port_.isEmpty();
}

QString SinkProcess::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:") + port_ + path;
}

QList<QJsonObject> SinkProcess::records() const
{
    QFile file(recordPath_);
    QList<QJsonObject> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Empty lines, such as the one after the final newline, are skipped; a line that is not a JSON
    // object yields an empty object.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

QByteArray SinkProcess::takeOutput()
{
    return process_.readAllStandardOutput();
}
