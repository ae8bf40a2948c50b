#include "common/text.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

QList<QByteArray> SplitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(content.mid(start, i - start));
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size())
        lines.append(content.mid(start));
    return lines;
}

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

QString EightBitText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// A character beyond the 8-bit range (only the program's own texts hold such) becomes "?".
QByteArray EightBitBytes(const QString &text)
{
    return text.toLatin1();
}

double LeadingNumber(const QString &text)
{
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
        ++end;
    bool point = false;
    bool digits = false;
    for (; end < text.size(); ++end) {
        const QChar c = text[end];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    QByteArray number = text.left(end).toLatin1();
    if (number.startsWith('+'))
        number.remove(0, 1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.constData(), number.constData() + number.size(), value);
    // Too many digits for a double: an integer part that is not all zeros is beyond its range,
    // anything else is below its precision.
    if (ec == std::errc::result_out_of_range) {
        const qsizetype point = number.indexOf('.');
        const QByteArray whole = (point < 0 ? number : number.left(point)).replace("-", "").replace("0", "");
        value = whole.isEmpty() ? 0.0 : HUGE_VAL;
        return number.startsWith('-') ? -value : value;
    }
    return value;
}

QString PlainNumber(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

qint64 RoundHalfEven(double value)
{
    // 2^63 is the first double past the range; converting it or more is undefined.
    constexpr double Limit = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    if (value >= Limit)
        return std::numeric_limits<qint64>::max();
    if (value < -Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::nearbyint(value)); // the default rounding mode is to nearest-even
}

QString EightBitText(const std::string &bytes)
{
    return EightBitText(QByteArray::fromStdString(bytes));
}

std::string EightBitString(const QString &text)
{
    return EightBitBytes(text).toStdString();
}
