/*
 * Reads OMM records from NDM/XML in one streaming pass. A path of open elements tells when a start
 * element is a key. A key's text is read whole, and the end of each segment adds the record
 * collected since that segment started. Elements that are not keys are only tracked on the path,
 * and their text is ignored.
 */
#include "omm/ommreaders.h"

#include "common/text.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

bool IsOmmKey(const QString &name)
{
    return std::any_of(OmmKeys.begin(), OmmKeys.end(),
                       [&name](std::string_view key) { return name == QLatin1String(key.data(), qsizetype(key.size())); });
}

// The parents whose children are a record's keys.
bool HoldsKeys(const QStringList &path)
{
    // QStringList::value gives an empty string for an index out of range, so a path shorter than
    // two never matches.
    const QString parent = path.value(path.size() - 1);
    const QString grandparent = path.value(path.size() - 2);
    return parent == u"metadata"
           || (grandparent == u"data" && (parent == u"meanElements" || parent == u"tleParameters"));
}

} // namespace

OmmRead ReadOmmXml(const QByteArray &text)
{
    OmmRead read;
    QXmlStreamReader xml(text);
    QStringList path; // the open elements, outermost first
    OmmRecord record;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (HoldsKeys(path) && IsOmmKey(name)) {
                // readElementText consumes the key's end element, so continue keeps the key off
                // the path, since no EndElement will pop it.
                record[name.toStdString()] = EightBitString(xml.readElementText(QXmlStreamReader::SkipChildElements));
                continue;
            }
            if (name == u"segment")
                record.clear();
            path << name;
        } else if (token == QXmlStreamReader::EndElement && !path.isEmpty()) {
            // A record is added only when its segment ends, so a message cut inside a segment
            // loses that segment's keys.
            if (path.takeLast() == u"segment")
                read.records.push_back(std::move(record));
        }
    }
    if (xml.hasError()) {
        read.error = "XML: " + xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
        // Only a premature end counts as cut short; other XML errors leave cutShort false. Records
        // from segments closed before the error are kept.
        read.cutShort = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    }
    return read;
}
