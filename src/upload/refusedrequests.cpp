#include "upload/refusedrequests.h"

#include "common/files.h"
#include "upload/uploadjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

QStringList SegmentFiles(const QString &folder)
{
    QStringList files;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
        files.append(file.absoluteFilePath());
    return files;
}

} // namespace

QByteArray RefusedLine(const RefusedRequest &r)
{
    const QByteArray norad = r.noradId.isEmpty() ? "=" : QUrl::toPercentEncoding(r.noradId);
    const QByteArray reason = r.reason.isEmpty() ? "=" : QUrl::toPercentEncoding(r.reason);
    return r.refusedAt.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' ' + QByteArray::number(r.status) + ' '
        + norad + ' ' + reason + ' ' + QUrl::toPercentEncoding(r.body) + '\n';
}

std::optional<RefusedRequest> RefusedFromLine(QByteArrayView line)
{
    const QList<QByteArray> fields = line.trimmed().toByteArray().split(' ');
    if (fields.size() != 5 || fields[4].isEmpty())
        return std::nullopt;
    const auto text = [](const QByteArray &field) {
        return field == "=" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(field));
    };
    RefusedRequest r;
    r.refusedAt = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
    bool ok = false;
    r.status = fields[1].toInt(&ok);
    if (!r.refusedAt.isValid() || !ok)
        return std::nullopt;
    r.noradId = text(fields[2]);
    r.reason = text(fields[3]);
    r.body = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[4]));
    return r;
}

RefusedRequests::RefusedRequests(const QString &stationDir, qint64 capBytes)
    : folder_(QDir(stationDir).filePath(QLatin1String(FolderName))), capBytes_(capBytes)
{
}

void RefusedRequests::open()
{
    segments_.clear();
    count_ = 0;
    for (const QString &path : SegmentFiles(folder_)) {
        const FileRead file = ReadWholeFile(path);
        const qint64 lines = file.bytes.count('\n');
        segments_.append(Segment{path, file.bytes.size(), lines});
        count_ += lines;
    }
}

QString RefusedRequests::newSegmentPath() const
{
    qint64 number = 1;
    if (!segments_.isEmpty())
        number = QFileInfo(segments_.last().path).completeBaseName().toLongLong() + 1;
    return QDir(folder_).filePath(QStringLiteral("%1.log").arg(number, 9, 10, QChar(u'0')));
}

qint64 RefusedRequests::keep(const RefusedRequest &request)
{
    if (!QDir().mkpath(folder_)) {
        problem_ = QStringLiteral("%1: the folder cannot be made").arg(folder_);
        return -1;
    }
    if (segments_.isEmpty() || segments_.last().bytes >= SegmentBytesFor(capBytes_))
        segments_.append(Segment{newSegmentPath(), 0, 0});
    Segment &segment = segments_.last();
    const QByteArray line = RefusedLine(request);
    QFile file(segment.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() || !file.flush()) {
        problem_ = QStringLiteral("%1: %2").arg(segment.path, file.errorString());
        if (segment.bytes == 0 && segment.lines == 0)
            segments_.removeLast();
        return -1;
    }
    problem_.clear();
    segment.bytes += line.size();
    segment.lines += 1;
    count_ += 1;
    return dropOldest();
}

// Past the bound the oldest segments go, never the one just written.
qint64 RefusedRequests::dropOldest()
{
    qint64 dropped = 0;
    const auto total = [this] {
        qint64 bytes = 0;
        for (const Segment &s : segments_)
            bytes += s.bytes;
        return bytes;
    };
    while (segments_.size() > 1 && total() > capBytes_) {
        QFile::remove(segments_.first().path);
        dropped += segments_.first().lines;
        count_ -= segments_.first().lines;
        segments_.removeFirst();
    }
    return dropped;
}

RefusedRead ReadRefused(const QString &folder)
{
    RefusedRead read;
    for (const QString &path : SegmentFiles(folder)) {
        const FileRead file = ReadWholeFile(path);
        if (!file.ok()) {
            read.error = file.error;
            return read;
        }
        read.files.append(path);
        for (const QByteArray &line : file.bytes.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            if (const auto request = RefusedFromLine(line))
                read.requests.append(*request);
            else
                read.damaged += 1;
        }
    }
    return read;
}

ResendResult ResendRefused(const QString &stationDir)
{
    ResendResult result;
    const RefusedRead read = ReadRefused(QDir(stationDir).filePath(QLatin1String(RefusedRequests::FolderName)));
    if (!read.error.isEmpty())
        return {0, QStringLiteral("refused uploads not read: ") + read.error, false};
    if (read.requests.isEmpty())
        return {0, QStringLiteral("no refused uploads to send again"), true};
    UploadJournal journal(stationDir);
    if (!journal.open(1024 * 1024))
        return {0, QStringLiteral("refused uploads not put back: ") + journal.takeProblem(), false};
    journal.startNewSegment();
    for (const RefusedRequest &request : read.requests) {
        UploadQueue::Entry entry;
        entry.id = journal.nextId();
        entry.body = request.body;
        entry.noradId = request.noradId;
        entry.queuedAt = request.refusedAt;
        if (!journal.append(entry))
            return {result.resent, QStringLiteral("refused uploads not put back after %1: %2")
                                       .arg(result.resent)
                                       .arg(journal.takeProblem()), false};
        journal.settle(entry.id, 'T'); // the team endpoint took its copy the first time
        result.resent += 1;
    }
    for (const QString &file : read.files)
        QFile::remove(file);
    result.text = QStringLiteral("%1 refused upload(s) put back in the upload queue; they go out at the next start")
                      .arg(result.resent);
    if (read.damaged > 0)
        result.text += QStringLiteral(" (%1 damaged line(s) left out)").arg(read.damaged);
    return result;
}
