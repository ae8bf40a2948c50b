#include "statuspage/webtext.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

struct EscapeCase {
    QString input;
    QString html;
    QByteArray json;
    QByteArray label;
};

TEST(WebText, EscapesEveryHostileCharacterForEachPlace)
{
    const QString replacement(QChar(0xFFFD));
    const QList<EscapeCase> cases = {
        {QStringLiteral("N0CALL-1"), QStringLiteral("N0CALL-1"), "\"N0CALL-1\"", "N0CALL-1"},
        {QStringLiteral("<a href='x'>&\"</a>"), QStringLiteral("&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;"),
         "\"\\u003ca href='x'\\u003e\\u0026\\\"\\u003c/a\\u003e\"", "<a href='x'>&\\\"</a>"},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\slash"), "\"back\\\\slash\"", "back\\\\slash"},
        {QString::fromLatin1("\x00\x1b\x7f", 3), QString(QChar(0x2400)) + QChar(0x241B) + replacement,
         "\"\\u0000\\u001b\\u007f\"", (replacement + replacement + replacement).toUtf8()},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc") + QChar(0x240D) + u'd', "\"a\\tb\\nc\\rd\"",
         "a" + replacement.toUtf8() + "b\\nc" + replacement.toUtf8() + "d"},
        {QString::fromLatin1("\xe9\x85\xff"), QString(QChar(0xE9)) + replacement + QChar(0xFF),
         "\"\xc3\xa9\\u0085\xc3\xbf\"", "\xc3\xa9" + replacement.toUtf8() + "\xc3\xbf"},
        {QString(QChar(0xDC00)) + QChar(0xFDD0), replacement + replacement,
         "\"" + (replacement + replacement).toUtf8() + "\"", (replacement + replacement).toUtf8()},
        {QStringLiteral("\U0001F6F0\u2028\uFEFF"), QStringLiteral("\U0001F6F0\u2028\uFEFF"),
         "\"\xf0\x9f\x9b\xb0\\u2028\\ufeff\"", "\xf0\x9f\x9b\xb0\xe2\x80\xa8\xef\xbb\xbf"},
    };
    for (const EscapeCase &c : cases) {
        SCOPED_TRACE(c.input.toUtf8().toHex().toStdString());
        EXPECT_EQ(HtmlEscaped(c.input), c.html);
        EXPECT_EQ(JsonString(c.input), c.json);
        EXPECT_EQ(MetricsLabelValue(c.input), c.label);
    }
}

TEST(WebText, ShowsAddressesWithoutCredentialsOrQueries)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("https://db.example.org/api/telemetry/"), QStringLiteral("https://db.example.org/api/telemetry/")},
        {QStringLiteral("https://user:secret@db.example.org/api?key=abc#x"), QStringLiteral("https://db.example.org/api")},
        {QStringLiteral("http://127.0.0.1:18180/submit"), QStringLiteral("http://127.0.0.1:18180/submit")},
        {QStringLiteral("host/receiver.php?key=1"), QStringLiteral("host/receiver.php")},
        {QString(), QString()},
    };
    for (const auto &[url, shown] : cases)
        EXPECT_EQ(ShownUrl(url), shown) << url.toStdString();
}

} // namespace
