#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A station directory for the real program in a benchmark: conf.ini pointing at the benchmark's
// KISS server on 127.0.0.1:`kissPort`, call sign N0CALL, the KISS logs in its "logs" folder.
inline bool WriteBenchStation(const QTemporaryDir &dir, quint16 kissPort)
{
    if (!dir.isValid() || !QDir(dir.path()).mkdir("logs"))
        return false;
    QFile conf(dir.filePath("conf.ini"));
    return conf.open(QIODevice::WriteOnly)
        && conf.write("TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kissPort)
                      + "\r\nMYCALL = N0CALL\r\nFILE_PATH = " + dir.filePath("logs").toUtf8() + "/\r\n")
        > 0;
}
