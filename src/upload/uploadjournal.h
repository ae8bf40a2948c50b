#pragma once

#include "upload/uploadqueue.h"

#include <QFile>
#include <QList>
#include <QString>

// The upload queue on disk, so that queued requests outlive an exit or a crash: one line per record,
// "Q <id> <norad> <queue time> <base64 body>" when a request is queued and "D <id> S|T|A" when its
// server route, its team route or all of it has settled (sent, given up or dropped). Every line
// starts with a CRC-16 of the rest, so a torn or damaged line is recognised and skipped.
// Records go to the operating system as they are written: a killed program loses none of them;
// only a power cut can lose the last ones, since Qt offers no sync for a file appended to
// (rewrites go through QSaveFile, which does sync).
class UploadJournal {
public:
    static constexpr const char *FileName = "upload-queue.log";
    static constexpr int CompactAfterLines = 20000;

    struct Loaded {
        QList<UploadQueue::Entry> entries; // by id, routes marked done where the journal says so
        QString problem;                   // one event-log text when something was damaged or unreadable
    };

    explicit UploadJournal(const QString &path);

    // What the file holds; an absent file is an empty queue.
    Loaded load() const;
    // Writes only these entries and goes on appending after them; false when the file cannot be
    // written, and then the journal stays off.
    bool rewrite(const QList<UploadQueue::Entry> &entries);
    void recordQueued(const UploadQueue::Entry &entry);
    void recordSettled(quint64 id, Route route);
    void recordLeft(quint64 id);

    bool working() const { return file_.isOpen(); }
    bool needsRewrite() const { return linesSinceRewrite_ >= CompactAfterLines; }
    // The event-log text of the first failure to write, handed out once.
    QString takeProblem();

private:
    void append(const QByteArray &payload);
    void fail(const QString &why);

    QString path_;
    QFile file_;
    int linesSinceRewrite_ = 0;
    QString problem_;
    bool failed_ = false;
};
