#include "upload/uploadjournal.h"

#include "upload/uploadlogging.h"

#include <QMap>
#include <QSaveFile>
#include <QUrl>

namespace {

QByteArray Line(const QByteArray &payload)
{
    return QByteArray::number(qChecksum(payload), 16).rightJustified(4, '0') + ' ' + payload + '\n';
}

// The payload of a whole, undamaged line; nothing otherwise.
std::optional<QByteArray> PayloadOf(const QByteArray &line)
{
    if (!line.endsWith('\n') || line.size() < 6 || line.at(4) != ' ')
        return std::nullopt;
    const QByteArray payload = line.mid(5, line.size() - 6);
    bool ok = false;
    const uint crc = line.left(4).toUInt(&ok, 16);
    if (!ok || crc != qChecksum(payload))
        return std::nullopt;
    return payload;
}

QByteArray QueuedPayload(const UploadQueue::Entry &entry)
{
    const QByteArray norad = entry.noradId.isEmpty() ? "=" : QUrl::toPercentEncoding(entry.noradId);
    return "Q " + QByteArray::number(entry.id) + ' ' + norad + ' '
        + entry.queuedAt.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' ' + entry.body.toUtf8().toBase64();
}

QByteArray SettledPayload(quint64 id, char route)
{
    return "D " + QByteArray::number(id) + ' ' + route;
}

std::optional<UploadQueue::Entry> QueuedEntryOf(const QList<QByteArray> &fields)
{
    if (fields.size() != 5)
        return std::nullopt;
    UploadQueue::Entry entry;
    bool ok = false;
    entry.id = fields[1].toULongLong(&ok);
    entry.noradId = fields[2] == "=" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
    entry.queuedAt = QDateTime::fromString(QString::fromLatin1(fields[3]), Qt::ISODateWithMs);
    const auto body = QByteArray::fromBase64Encoding(fields[4], QByteArray::AbortOnBase64DecodingErrors);
    if (!ok || entry.id == 0 || !entry.queuedAt.isValid() || !body)
        return std::nullopt;
    entry.body = QString::fromUtf8(*body);
    return entry;
}

// Applies one record; false when it makes no sense.
bool Apply(const QByteArray &payload, QMap<quint64, UploadQueue::Entry> &entries)
{
    const QList<QByteArray> fields = payload.split(' ');
    if (fields.value(0) == "Q") {
        const auto entry = QueuedEntryOf(fields);
        if (entry)
            entries.insert(entry->id, *entry);
        return entry.has_value();
    }
    if (fields.value(0) != "D" || fields.size() != 3)
        return false;
    bool ok = false;
    const quint64 id = fields[1].toULongLong(&ok);
    const auto it = entries.find(id);
    if (fields[2] == "A")
        entries.remove(id);
    else if (fields[2] == "S" && it != entries.end())
        it->server = Delivery::Done;
    else if (fields[2] == "T" && it != entries.end())
        it->team = Delivery::Done;
    else if (fields[2] != "S" && fields[2] != "T")
        return false;
    return ok;
}

} // namespace

UploadJournal::UploadJournal(const QString &path) : path_(path), file_(path) {}

UploadJournal::Loaded UploadJournal::load() const
{
    Loaded loaded;
    QFile file(path_);
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.problem = QStringLiteral("%1 cannot be read (%2): queued uploads not restored")
                             .arg(path_, file.errorString());
        return loaded;
    }
    QMap<quint64, UploadQueue::Entry> entries;
    int damaged = 0;
    int firstDamaged = 0;
    for (int lineNumber = 1; !file.atEnd(); ++lineNumber) {
        const auto payload = PayloadOf(file.readLine());
        if (!payload || !Apply(*payload, entries)) {
            if (damaged++ == 0)
                firstDamaged = lineNumber;
        }
    }
    loaded.entries = entries.values();
    if (damaged > 0)
        loaded.problem = QStringLiteral("%1: %2 damaged record(s) skipped (first in line %3), %4 queued uploads restored")
                             .arg(path_)
                             .arg(damaged)
                             .arg(firstDamaged)
                             .arg(loaded.entries.size());
    return loaded;
}

bool UploadJournal::rewrite(const QList<UploadQueue::Entry> &entries)
{
    file_.close();
    QSaveFile out(path_);
    if (out.open(QIODevice::WriteOnly)) {
        for (const UploadQueue::Entry &entry : entries) {
            out.write(Line(QueuedPayload(entry)));
            if (entry.server == Delivery::Done || entry.server == Delivery::GivenUp)
                out.write(Line(SettledPayload(entry.id, 'S')));
            if (entry.team == Delivery::Done || entry.team == Delivery::GivenUp)
                out.write(Line(SettledPayload(entry.id, 'T')));
        }
    }
    if (!out.commit()) {
        fail(out.errorString());
        return false;
    }
    linesSinceRewrite_ = 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

void UploadJournal::recordQueued(const UploadQueue::Entry &entry)
{
    append(QueuedPayload(entry));
}

void UploadJournal::recordSettled(quint64 id, Route route)
{
    append(SettledPayload(id, route == Route::Server ? 'S' : 'T'));
}

void UploadJournal::recordLeft(quint64 id)
{
    append(SettledPayload(id, 'A'));
}

QString UploadJournal::takeProblem()
{
    return std::exchange(problem_, QString());
}

void UploadJournal::append(const QByteArray &payload)
{
    if (!file_.isOpen())
        return;
    const QByteArray line = Line(payload);
    if (file_.write(line) != line.size()) {
        fail(file_.errorString());
        return;
    }
    ++linesSinceRewrite_;
}

void UploadJournal::fail(const QString &why)
{
    file_.close();
    if (failed_)
        return;
    failed_ = true;
    problem_ = QStringLiteral("%1 cannot be written (%2): queued uploads are kept in memory only").arg(path_, why);
    qCWarning(lcUpload) << problem_;
}
