/*
 * Writes and reads the upload journal, where each line is a four-digit hex checksum, a blank and a
 * payload. An "R" record holds a request's id, NORAD id or "=", UTC queue time and escaped body; a
 * "D" record marks an id settled for the server (S) or a team (T), or left (A). ReadJournal checks
 * every line and keeps the first record per id with its flags; EntryOf decodes a kept record into
 * a queue entry.
 */
#include "upload/journalrecords.h"

#include <QHash>
#include <QUrl>

#include <array>

namespace {

// Lookup table for a right-shifting 16-bit CRC: entry i is i put through eight shift steps, with
// the constant XORed in whenever a 1 bit falls out.
constexpr std::array<quint16, 256> CrcTable = [] {
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < table.size(); ++i) {
        auto crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
        table[i] = crc;
    }
    return table;
}();

QByteArray Line(const QByteArray &payload)
{
    // The checksum is written in lower-case hex padded to four digits (0x1a gives "001a"), then a
    // blank, the payload and the line end.
    return QByteArray::number(JournalChecksum(payload), 16).rightJustified(4, '0') + ' ' + payload + '\n';
}

// The payload of a whole, undamaged line (without its line end); nothing otherwise.
std::optional<QByteArrayView> PayloadOf(QByteArrayView line)
{
    // A valid line needs four checksum digits, a blank and at least one payload byte; the checksum
    // covers the payload only.
    if (line.size() < 6 || line.at(4) != ' ')
        return std::nullopt;
    const QByteArrayView payload = line.sliced(5);
    bool ok = false;
    const uint crc = QByteArray::fromRawData(line.data(), 4).toUInt(&ok, 16);
    if (!ok || crc != JournalChecksum(payload))
        return std::nullopt;
    return payload;
}

// '%' and the control characters are encoded, so a body stays on its one line.
QByteArray EscapedBody(const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size());
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is; "%" becomes "%25" and a
        // line feed "%0A", and fromPercentEncoding in EntryOf undoes both.
        if (byte == '%' || byte < 0x20 || byte == 0x7F)
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

// The first `count` blank-separated fields and the rest of the payload after them.
QList<QByteArrayView> FieldsOf(QByteArrayView payload, int count)
{
    QList<QByteArrayView> fields;
    // With fewer blanks than count the list ends short, so callers check its size; "D 7 S" with
    // count 2 gives D, 7 and S.
    while (fields.size() < count) {
        const qsizetype blank = payload.indexOf(' ');
        if (blank < 0)
            break;
        fields.append(payload.first(blank));
        payload = payload.sliced(blank + 1);
    }
    fields.append(payload);
    return fields;
}

quint64 IdOf(QByteArrayView field)
{
    bool ok = false;
    const quint64 id = QByteArray::fromRawData(field.data(), field.size()).toULongLong(&ok);
    // A field that is not a number gives 0, which the reader counts as damage, so 0 is never a
    // valid id.
    return ok ? id : 0;
}

} // namespace

quint16 JournalChecksum(QByteArrayView data)
{
    quint16 crc = 0xFFFF;
    for (const char c : data)
        crc = quint16((crc >> 8) ^ CrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF]);
    return quint16(~crc);
}

QByteArray QueuedLine(const UploadQueue::Entry &entry)
{
    // Percent-encoding leaves no blank in the NORAD id and encodes a literal "=", so "=" alone can
    // stand for an empty id.
    const QByteArray norad = entry.noradId.isEmpty() ? "=" : QUrl::toPercentEncoding(entry.noradId);
    return Line("R " + QByteArray::number(entry.id) + ' ' + norad + ' '
                + entry.queuedAt.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' '
                + EscapedBody(entry.body.toUtf8()));
}

QByteArray SettledLine(quint64 id, char what)
{
    return Line("D " + QByteArray::number(id) + ' ' + what);
}

JournalContents ReadJournal(QByteArray bytes)
{
    JournalContents contents;
    contents.bytes = std::move(bytes);
    QHash<quint64, qsizetype> byId;
    const QByteArrayView all(contents.bytes);
    int lineNumber = 0;
    // Counts damaged lines and keeps the number of the first one; empty lines count toward the
    // line number too.
    const auto damaged = [&contents, &lineNumber] {
        if (contents.damaged++ == 0)
            contents.firstDamagedLine = lineNumber;
    };
    for (qsizetype start = 0; start < all.size();) {
        ++lineNumber;
        const qsizetype end = all.indexOf('\n', start);
        const QByteArrayView line = all.sliced(start, (end < 0 ? all.size() : end) - start);
        start = end < 0 ? all.size() : end + 1;
        if (line.isEmpty())
            continue;
        // A last line without its line end is counted as damaged even if its checksum holds.
        const auto payload = end < 0 ? std::nullopt : PayloadOf(line); // the last line torn before its end
        const QList<QByteArrayView> fields = payload ? FieldsOf(*payload, 2) : QList<QByteArrayView>();
        const quint64 id = fields.size() == 3 ? IdOf(fields[1]) : 0;
        if (id == 0) {
            damaged();
            continue;
        }
        // A second record for an id that has already been read is damage and does not replace the
        // first.
        if (fields[0] == "R" || fields[0] == "Q") {
            if (byId.contains(id)) {
                damaged();
                continue;
            }
            byId.insert(id, contents.requests.size());
            contents.requests.append(StoredRequest{id, *payload});
            contents.highestId = std::max(contents.highestId, id);
            continue;
        }
        const QByteArrayView what = fields[2];
        if (fields[0] != "D" || (what != "S" && what != "T" && what != "A")) {
            damaged();
            continue;
        }
        // A settled request whose record was left behind by an earlier compaction needs nothing.
        const auto it = byId.constFind(id);
        if (it == byId.cend())
            continue;
        StoredRequest &request = contents.requests[*it];
        (what == "S" ? request.serverSettled : what == "T" ? request.teamSettled : request.left) = true;
    }
    return contents;
}

QString NoradOf(const StoredRequest &request)
{
    const QList<QByteArrayView> fields = FieldsOf(request.payload, 3);
    if (fields.size() < 3 || fields[2] == "=")
        return {};
    return QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2].toByteArray()));
}

std::optional<UploadQueue::Entry> EntryOf(const StoredRequest &request)
{
    // The payload splits into kind, id, NORAD id, time and body; a record with no blank before the
    // body is rejected, while an empty body after that blank is kept.
    const QList<QByteArrayView> fields = FieldsOf(request.payload, 4);
    if (fields.size() != 5)
        return std::nullopt;
    UploadQueue::Entry entry;
    entry.id = request.id;
    entry.noradId = NoradOf(request);
    entry.queuedAt = QDateTime::fromString(QString::fromLatin1(fields[3]), Qt::ISODateWithMs);
    QByteArray body;
    if (fields[0] == "R") {
        body = QByteArray::fromPercentEncoding(fields[4].toByteArray());
    } else {
        // Any kept record that is not R is Q, whose body is Base64; invalid Base64 or a blank in
        // it rejects the record.
        const auto decoded = QByteArray::fromBase64Encoding(fields[4].toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || fields[4].contains(' '))
            return std::nullopt;
        body = *decoded;
    }
    if (!entry.queuedAt.isValid())
        return std::nullopt;
    entry.body = QString::fromUtf8(body);
    entry.server = request.serverSettled ? Delivery::Done : Delivery::Pending;
    entry.team = request.teamSettled ? Delivery::Done : Delivery::Pending;
    entry.onDisk = true;
    return entry;
}
