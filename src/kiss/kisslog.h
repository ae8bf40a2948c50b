#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

// A name from outside (a satellite name from an element-set file, the call sign from the
// configuration) made fit to be one file or directory name on Linux and Windows: path separators,
// : * ? " < > | and control characters become "_", and "." or ".." becomes "_". Normal names are
// unchanged.
QString SafeFileName(const QString &name);

// The log directory of a satellite: the directory named after it inside the log root `filePath`,
// or the log root itself when there is no satellite name.
QString KissLogDirectory(const QString &filePath, const QString &satName);

// The log file for the UTC date that starts `timestampText`:
// <directory>/<yyyy-MM-dd>_<mycall lower case>_<satname lower case>.kss, "unknown" for no satellite
QString KissLogPath(const QString &filePath, const QString &satName, const QString &myCall,
                    const QString &timestampText);

// The timestamp record that goes before each frame in a log: FEND, 0x09, the Unix time in
// milliseconds as 8 bytes most significant first, each byte-stuffed, FEND.
QByteArray TimestampFrame(quint64 unixMs);

struct KissLogWrite {
    QString path;  // the file written, or that should have been written
    QString error; // empty on success, else what failed and why
};

// Appends one record (timestamp frame with `arrival`, then `rxData` as received) to the log file of
// `arrival`'s UTC day, making the satellite's directory when nothing of that name exists. The log
// root itself must exist. A record that cannot be written whole is taken out of the file again; the
// error names the reason.
KissLogWrite AppendToKissLog(const QString &filePath, const QString &satName, const QString &myCall,
                             const QByteArray &rxData, const QDateTime &arrival);

// How the bytes of a record reach the open file (QIODevice::write unless replaced; nullptr puts it
// back). Tests make a write fall short the way a full disk does.
using KissLogWriteFunction = qint64 (*)(QIODevice &file, const QByteArray &bytes);
void SetKissLogWriteFunction(KissLogWriteFunction write);
