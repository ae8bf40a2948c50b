/*
 * Tells element-set texts apart by their content and turns them into checked sets. ElementFormatOf
 * looks at the first bytes. CheckElementText sends three-line text to CheckElementSets, and OMM
 * text through the matching reader into CheckOmmRecords, turning a reader's error into Truncated
 * or Malformed. ElementFileText goes the other way: it writes three-line text when every set has
 * its element lines, else an indented OMM JSON array. A leading UTF-8 byte order mark is dropped
 * before the format is judged and before any OMM reader sees the text.
 */
#include "omm/elementtext.h"

#include "common/text.h"
#include "omm/ommreaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QByteArray WithoutByteOrderMark(const QByteArray &text)
{
    // The three bytes are the UTF-8 byte order mark; only one leading copy is removed.
    return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
}

bool IsOmmXml(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    // Skips the prolog, comments and processing instructions up to the first start element. On
    // empty or broken text the loop stops at the end and isStartElement() is false, so the text is
    // not taken as XML.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    return xml.isStartElement() && (xml.name() == u"ndm" || xml.name() == u"omm");
}

bool IsOmmCsvHeader(const QByteArray &text)
{
    // With no line break, indexOf gives -1 and left(-1) returns the whole text, so a one-line text
    // is checked whole.
    const QByteArray firstLine = text.left(text.indexOf('\n')).trimmed();
    return firstLine.contains(',') && firstLine.contains("NORAD_CAT_ID");
}

OmmRead ReadOmm(ElementFormat format, const QByteArray &text)
{
    switch (format) {
    case ElementFormat::OmmJson:
        return ReadOmmJson(text);
    case ElementFormat::OmmCsv:
        return ReadOmmCsv(text);
    case ElementFormat::OmmXml:
        return ReadOmmXml(text);
    case ElementFormat::ThreeLine:
        // Three-line text returns early in CheckElementText and never gets here; the empty read
        // has no records and no error.
        break;
    }
    return {};
}

QJsonObject JsonObjectOf(const ElementSet &set)
{
    const OmmRecord record = OmmRecordOf(set);
    QJsonObject object;
    for (const std::string_view key : OmmKeys) {
        const auto it = record.find(std::string(key));
        if (it == record.end())
            continue;
        const QString name = QString::fromLatin1(key.data(), qsizetype(key.size()));
        if (IsOmmNumberKey(key))
            object.insert(name, QString::fromStdString(it->second).toDouble());
        else
            object.insert(name, EightBitText(it->second));
    }
    return object;
}

} // namespace

ElementFormat ElementFormatOf(const QByteArray &text)
{
    // Trimming lets blank lines or spaces come before the opening bracket, the angle bracket or
    // the CSV header.
    const QByteArray start = WithoutByteOrderMark(text).trimmed();
    if (start.startsWith('[') || start.startsWith('{'))
        return ElementFormat::OmmJson;
    if (start.startsWith('<'))
        return IsOmmXml(start) ? ElementFormat::OmmXml : ElementFormat::ThreeLine;
    return IsOmmCsvHeader(start) ? ElementFormat::OmmCsv : ElementFormat::ThreeLine;
}

QString ElementFormatName(ElementFormat format)
{
    switch (format) {
    case ElementFormat::OmmJson:
        return QStringLiteral("OMM JSON");
    case ElementFormat::OmmCsv:
        return QStringLiteral("OMM CSV");
    case ElementFormat::OmmXml:
        return QStringLiteral("OMM XML");
    case ElementFormat::ThreeLine:
        break;
    }
    return QStringLiteral("three-line");
}

ElementCheckResult CheckElementText(const QByteArray &text)
{
    const ElementFormat format = ElementFormatOf(text);
    if (format == ElementFormat::ThreeLine)
        return CheckElementSets(text.toStdString());
    const OmmRead read = ReadOmm(format, WithoutByteOrderMark(text));
    ElementCheckResult result = CheckOmmRecords(read.records);
    // Truncated wins over Malformed, since a cut-short read also carries an error. FaultDetail is
    // always the reader's error, so it is empty when the message was read to its end.
    if (read.cutShort)
        result.Fault = ElementCheckFault::Truncated;
    else if (!read.error.empty())
        result.Fault = ElementCheckFault::Malformed;
    result.FaultDetail = read.error;
    return result;
}

QByteArray ElementFileText(const std::vector<CheckedElementSet> &sets)
{
    // An empty list makes all_of true, so it is written in three-line form as an empty byte array.
    const bool allLines = std::all_of(sets.begin(), sets.end(),
                                      [](const CheckedElementSet &c) { return !c.Set.Line1.empty(); });
    if (allLines) {
        QByteArray text;
        for (const CheckedElementSet &checked : sets) {
            for (const std::string *line : {&checked.Set.Name, &checked.Set.Line1, &checked.Set.Line2})
                text += QByteArray::fromStdString(*line) + "\r\n";
        }
        return text;
    }
    QJsonArray array;
    for (const CheckedElementSet &checked : sets)
        array.append(JsonObjectOf(checked.Set));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
