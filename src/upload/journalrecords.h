#pragma once

#include "upload/uploadqueue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The lines of the upload journal. Each line starts with a CRC-16 of the rest in four hex digits
// and a blank, so a torn or damaged line is recognised and skipped; an empty line is skipped
// silently (it ends a line torn by a failed write). The records:
//   "R <id> <norad> <queue time> <body>"  a queued request, its body with '%' and control
//                                          characters percent-encoded
//   "Q <id> <norad> <queue time> <base64 body>"  the same, as earlier versions wrote it
//   "D <id> S|T|A"  its server route, its team route or the whole request settled
// An empty NORAD number is written "=".

// The CRC-16 of ISO 3309 that each line starts with (the one qChecksum gives), a byte at a time:
// a large journal is read at start-up.
quint16 JournalChecksum(QByteArrayView data);

// The line recording a queued request.
QByteArray QueuedLine(const UploadQueue::Entry &entry);
// The line recording that request `id` settled: 'S' server route, 'T' team route, 'A' all of it.
QByteArray SettledLine(quint64 id, char what);

// A queued request as one journal file holds it, with what the file says about its routes.
struct StoredRequest {
    quint64 id = 0;
    QByteArrayView payload; // the whole record, into JournalContents::bytes
    bool serverSettled = false;
    bool teamSettled = false;
    bool left = false;
};

// The records of one journal file.
struct JournalContents {
    QByteArray bytes;
    QList<StoredRequest> requests; // in the order they were queued
    int damaged = 0;               // lines that were torn, changed or made no sense
    int firstDamagedLine = 0;      // 1-based
    quint64 highestId = 0;         // of any request recorded, 0 for none
    QString error;                 // why the file could not be read, if it could not
};

JournalContents ReadJournal(QByteArray bytes);

// The NORAD number of a stored request, read without decoding the rest.
QString NoradOf(const StoredRequest &request);
// The request itself, its routes marked done where the journal says so; nothing when its record
// cannot be decoded.
std::optional<UploadQueue::Entry> EntryOf(const StoredRequest &request);
