#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for the station's own files. A failure comes back as one text,
// "<path>: <reason>", ready for the event log.

struct FileRead {
    QByteArray bytes;
    QString error;        // empty when the file was read
    bool missing = false; // no such file (error says so too)
    bool ok() const { return error.isEmpty(); }
};

FileRead ReadWholeFile(const QString &path);

// Replaces the file in one step: until the new content is complete on disk the old file stays as
// it was. Returns the error text, empty on success.
QString WriteWholeFile(const QString &path, const QByteArray &bytes);
