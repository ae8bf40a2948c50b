// Any text through the status page's escapers: the HTML text holds no markup character and no
// control, the JSON string reads back as the text itself, the metrics label value stays one
// quoted value on one line.
#include "statuspage/webtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Controls other than tab and newline, the C1 range 0x7F to 0x9F, and the four characters < > " '
// may not appear in escaped HTML.
bool Bad(char16_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F) || c == '<' || c == '>' || c == '"'
        || c == '\'';
}

void CheckHtml(const QString &text)
{
    const QString html = HtmlEscaped(text);
    static const QStringList entities = {QStringLiteral("&amp;"), QStringLiteral("&lt;"), QStringLiteral("&gt;"),
                                         QStringLiteral("&quot;"), QStringLiteral("&#39;")};
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        // Surrogates must come in high-then-low pairs; a lone one aborts just as a forbidden
        // character does.
        if (Bad(c.unicode()) || (c.isHighSurrogate() && !(i + 1 < html.size() && html[i + 1].isLowSurrogate()))
            || (c.isLowSurrogate() && !(i > 0 && html[i - 1].isHighSurrogate())))
            std::abort();
        // Every ampersand must start one of the five entities, so a raw & left unescaped is
        // caught.
        if (c == u'&' && std::none_of(entities.begin(), entities.end(), [&](const QString &e) { return html.mid(i).startsWith(e); }))
            std::abort();
    }
}

// The text as a JSON reader must get it back: every lone surrogate and noncharacter as U+FFFD.
QString Faithful(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        // Noncharacters are U+FDD0 to U+FDEF and every code point whose low 16 bits are FFFE or
        // FFFF, such as U+1FFFF; masking with 0xFFFE matches both endings in any plane.
        const bool replaced = QChar::isSurrogate(point) || (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE;
        out += replaced ? QString(QChar(0xFFFD)) : text.mid(i, units);
        // Steps past the low half of a pair already taken.
        i += units - 1;
    }
    return out;
}

void CheckJson(const QString &text)
{
    QJsonParseError error;
    // Wrapping the string in brackets lets the parser read it as a one-element array.
    const QJsonDocument document = QJsonDocument::fromJson('[' + JsonString(text) + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().first().toString() != Faithful(text))
        std::abort();
}

void CheckLabel(const QString &text)
{
    const QByteArray label = MetricsLabelValue(text);
    // The label is decoded only to learn whether it holds an invalid UTF-8 sequence; the decoded
    // text is thrown away.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    (void)utf8(label);
    if (label.contains('\n') || label.contains('\r') || utf8.hasError())
        std::abort();
    // A backslash escapes the byte after it, so only a double quote with no backslash before it
    // would end the value early.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == '\\')
            ++i;
        else if (label[i] == '"')
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The same bytes are read three ways: as Latin-1, as UTF-8, and as raw UTF-16 units, the last
    // dropping an odd trailing byte.
    const QList<QString> texts = {QString::fromLatin1(bytes), QString::fromUtf8(bytes),
                                  QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2)};
    for (const QString &text : texts) {
        CheckHtml(text);
        CheckJson(text);
        CheckLabel(text);
    }
    return 0;
}
