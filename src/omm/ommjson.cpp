/*
 * Reads OMM records from a JSON array of objects. The whole document is parsed at once, and each
 * object's values for the keys in OmmKeys are turned into text; other keys are ignored. A parse
 * error or a non-array document gives no records. An entry that is not an object stops the
 * reading, keeping the records before it.
 */
#include "omm/ommreaders.h"

#include "common/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// A value as the record holds it: numbers in their shortest exact form, null as absent.
std::optional<std::string> ValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return EightBitString(value.toString());
    case QJsonValue::Double:
        // FloatingPointShortest gives the fewest digits that read back to the same double, so 15.5
        // is written as "15.5" and not with trailing zeros.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString();
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::Array:
    case QJsonValue::Object:
        // Arrays and objects become a marker text rather than being dropped, so the key stays
        // present in the record.
        return "(a list, not a value)";
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

OmmRecord RecordOf(const QJsonObject &object)
{
    OmmRecord record;
    for (const std::string_view key : OmmKeys) {
        const QString name = QString::fromLatin1(key.data(), qsizetype(key.size()));
        if (const auto text = ValueText(object.value(name)))
            record[std::string(key)] = *text;
    }
    return record;
}

} // namespace

OmmRead ReadOmmJson(const QByteArray &text)
{
    OmmRead read;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        read.error = "JSON: " + error.errorString().toStdString() + " at byte " + std::to_string(error.offset);
        // An error offset at or past the length of the trimmed text means the parser ran out of
        // text, so the message counts as cut short.
        read.cutShort = error.offset >= text.trimmed().size();
        return read;
    }
    if (!document.isArray()) {
        read.error = "JSON: not an array of element sets";
        return read;
    }
    const QJsonArray records = document.array();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!records.at(i).isObject()) {
            // Entries are counted from 1.
            read.error = "JSON: entry " + std::to_string(i + 1) + " is not an object";
            return read;
        }
        read.records.push_back(RecordOf(records.at(i).toObject()));
    }
    return read;
}
