/*
 * Escapes outside text for HTML, JSON and metrics labels, and strips the hidden parts from URLs.
 * All three escapers walk the input through ForEachCodePoint, which joins surrogate pairs and
 * turns lone surrogates and noncharacters into U+FFFD. Each escaper then maps the code points by
 * its own rules. AppendPoint and AppendUtf8 turn a code point back into UTF-16 or UTF-8.
 */
#include "statuspage/webtext.h"

#include <QUrl>

namespace {

constexpr char16_t Replacement = 0xFFFD;

bool IsNoncharacter(char32_t c)
{
    // Noncharacters are U+FDD0 to U+FDEF plus the last two code points of every plane, which the
    // mask catches: 0x1FFFE & 0xFFFE is 0xFFFE.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Walks the text by code points; `visit` receives each one, with lone surrogates and
// noncharacters already turned into U+FFFD.
template <typename Visit>
void ForEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        char32_t point = c.unicode();
        // A high surrogate joins the next unit only when that unit is a low surrogate, and i then
        // skips it: D83D DE00 gives the single point U+1F600.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            point = Replacement;
        }
        visit(IsNoncharacter(point) ? char32_t(Replacement) : point);
    }
}

void AppendPoint(QString &out, char32_t point)
{
    // A point above U+FFFF needs a surrogate pair in UTF-16.
    if (point > 0xFFFF) {
        out += QChar(QChar::highSurrogate(point));
        out += QChar(QChar::lowSurrogate(point));
    } else {
        out += QChar(char16_t(point));
    }
}

void AppendUtf8(QByteArray &out, char32_t point)
{
    QString one;
    AppendPoint(one, point);
    // Qt's UTF-8 encoder writes the bytes; no lone surrogate reaches it, since ForEachCodePoint
    // replaced those.
    out += one.toUtf8();
}

QByteArray UnicodeEscape(char32_t point)
{
    return "\\u" + QByteArray::number(uint(point), 16).rightJustified(4, '0');
}

} // namespace

QString HtmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    ForEachCodePoint(text, [&out](char32_t c) {
        switch (c) {
        case '&': out += QLatin1String("&amp;"); return;
        case '<': out += QLatin1String("&lt;"); return;
        case '>': out += QLatin1String("&gt;"); return;
        case '"': out += QLatin1String("&quot;"); return;
        case '\'': out += QLatin1String("&#39;"); return;
        case '\t':
        // Tab and line feed pass unchanged; carriage return and the other C0 controls fall through
        // to the control pictures.
        case '\n': out += QChar(char16_t(c)); return;
        default: break;
        }
        if (c < 0x20)
            AppendPoint(out, 0x2400 + c);
        else if (c >= 0x7F && c <= 0x9F)
            AppendPoint(out, Replacement);
        else
            AppendPoint(out, c);
    });
    return out;
}

QByteArray JsonString(const QString &text)
{
    QByteArray out = "\"";
    out.reserve(text.size() + 8);
    ForEachCodePoint(text, [&out](char32_t c) {
        switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '<':
        case '>':
        case '&':
        case 0x2028:
        case 0x2029:
        // U+2028 and U+2029 end a line in JavaScript, though JSON allows them, so escaping them
        // keeps the literal valid as script too.
        case 0xFEFF: out += UnicodeEscape(c); return;
        default: break;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += UnicodeEscape(c);
        else if (c < 0x80)
            out += char(c);
        else
            AppendUtf8(out, c);
    });
    out += '"';
    return out;
}

QByteArray MetricsLabelValue(const QString &text)
{
    QByteArray out;
    ForEachCodePoint(text, [&out](char32_t c) {
        switch (c) {
        case '\\': out += "\\\\"; return;
        case '"': out += "\\\""; return;
        case '\n': out += "\\n"; return;
        default: break;
        }
        // Unlike in JSON, the other controls become U+FFFD rather than an escape.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            AppendUtf8(out, Replacement);
        else if (c < 0x80)
            out += char(c);
        else
            AppendUtf8(out, c);
    });
    return out;
}

QString ShownUrl(const QString &url)
{
    const QUrl parsed(url);
    // Text that QUrl does not read as a URL with a scheme is cut at the first '?' and then at the
    // first '#': 'host/path?key=1' gives 'host/path'.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url.section(u'?', 0, 0).section(u'#', 0, 0);
    return parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}
