/*
 * Reads OMM records from CSV text. A byte order mark is skipped, the first non-blank line is taken
 * as the header, and each later non-blank line becomes one record. A record maps the trimmed
 * header names to the line's untrimmed fields. ReadCsvLine walks the text byte by byte from a
 * shared position, so a quoted field may hold commas, line breaks and doubled quotes.
 */
#include "omm/ommreaders.h"

#include <QList>

namespace {

struct CsvLine {
    QList<QByteArray> fields;
    bool ended = false; // by a line break, not by the end of the text
};

// One line from `pos` on, moving past its line break; a quoted field may span line breaks.
CsvLine ReadCsvLine(const QByteArray &text, qsizetype &pos)
{
    CsvLine line;
    QByteArray field;
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text.at(pos);
        if (quoted) {
            if (c != '"')
                field += c;
            else if (pos + 1 < text.size() && text.at(pos + 1) == '"')
                field += text.at(++pos);
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            line.fields << field;
            field.clear();
        } else if (c == '\r' || c == '\n') {
            // CRLF counts as one break, and a lone CR or LF ends the line too. pos is moved past
            // the break here because the break skips the loop's ++pos.
            pos += (c == '\r' && pos + 1 < text.size() && text.at(pos + 1) == '\n') ? 2 : 1;
            line.ended = true;
            break;
        } else {
            field += c;
        }
    }
    // The last field is added after the loop, so an empty line yields one empty field, which
    // IsBlank then recognises.
    line.fields << field;
    return line;
}

bool IsBlank(const CsvLine &line)
{
    return line.fields.size() == 1 && line.fields.first().trimmed().isEmpty();
}

} // namespace

OmmRead ReadOmmCsv(const QByteArray &text)
{
    OmmRead read;
    qsizetype pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QList<QByteArray> header;
    while (pos < text.size() && header.isEmpty()) {
        const CsvLine line = ReadCsvLine(text, pos);
        if (!IsBlank(line))
            header = line.fields;
    }
    while (pos < text.size()) {
        const CsvLine line = ReadCsvLine(text, pos);
        if (IsBlank(line))
            continue;
        OmmRecord record;
        for (qsizetype i = 0; i < std::min(header.size(), line.fields.size()); ++i)
            record[header.at(i).trimmed().toStdString()] = line.fields.at(i).toStdString();
        read.records.push_back(std::move(record));
        // Fields past the header's count are dropped, and missing ones leave their keys absent.
        // cutShort is set anew for each record, so only the last line counts: it is true when that
        // line has no line break and fewer fields than the header.
        read.cutShort = !line.ended && line.fields.size() < header.size();
    }
    return read;
}
