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
// frames received at that time. A frame is a timestamp only when it is exactly what the writer
// makes of 8 time bytes; any other frame, one with command byte 0x09 included, was received.
// Received frames of commands other than data are skipped. A log that does not start with FEND,
// a frame before the first timestamp or a frame cut off at the end of the file is damage, reported
// with its offset; a stream the writer wrote is always read to its end.
KissLogContents ReadKissLog(const QByteArray &log);
