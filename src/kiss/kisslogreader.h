#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One data frame of a KISS log, with the time of the timestamp record before it.
struct KissLogRecord {
    quint64 unixMs = 0;
    QByteArray frame; // exactly as logged: FEND, command byte, stuffed frame, FEND
};

struct KissLogContents {
    QList<KissLogRecord> records;
    QString error;          // empty when the whole log could be read
    qint64 errorOffset = -1; // the byte offset in the file where the damage starts
};

// Reads a KISS log: timestamp frames (command 0x09, 8 stuffed time bytes) each followed by the
// frames received at that time. Frames of other KISS commands are skipped. A log that does not start
// with FEND, a timestamp frame that does not hold exactly 8 bytes, a frame before the first
// timestamp or a frame cut off at the end of the file is damage, reported with its offset.
KissLogContents ReadKissLog(const QByteArray &log);
