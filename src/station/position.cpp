/*
 * Reads a station's latitude or longitude from free text into signed decimal degrees, or gives the
 * reason it cannot. ReadPosition first repairs degree signs and a decimal comma. It then lets
 * TakeHemisphere remove one hemisphere letter or word, and drops a trailing unit and an explicit
 * sign. After that it reads up to three number-and-mark pieces into the degree, minute and second
 * slots. The pieces are checked, combined and range-limited. PositionUploadText sends a plain
 * decimal exactly as written and otherwise formats the value that was read.
 */
#include "station/position.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

const QRegularExpression &PlainDecimal()
{
    // Anchored at both ends, so the whole text must be the number; built once and shared by every
    // call.
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
    return re;
}

// A hemisphere letter or word at one end of the text; +1 or -1, 0 when there is none.
int TakeHemisphere(QString &text, PositionAxis axis, QString &wrongAxis)
{
    // Longer words come first in the alternation, and the look-ahead stops a word such as
    // "Newtown" from yielding "N"; the case-insensitive option lets the class match lower case
    // too.
    static const QRegularExpression lead(QStringLiteral(R"(^(NORTH|SOUTH|EAST|WEST|N|S|E|W)(?![A-Z])\s*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trail(QStringLiteral(R"((?<![A-Z])\s*(NORTH|SOUTH|EAST|WEST|N|S|E|W)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The leading form is tried first and only one hemisphere is removed: "N 42 S" keeps "42 S",
    // which the piece reader later rejects.
    for (const QRegularExpression *re : {&lead, &trail}) {
        const QRegularExpressionMatch m = re->match(text);
        if (!m.hasMatch())
            continue;
        // Only the first letter counts, so "SOUTH" and "S" are read alike.
        const QChar letter = m.captured(1).at(0).toUpper();
        text.remove(m.capturedStart(), m.capturedLength());
        const bool latitudeLetter = letter == u'N' || letter == u'S';
        // The sign is still returned for a wrong-axis letter, and ReadPosition checks wrongAxis
        // before using it.
        if (latitudeLetter != (axis == PositionAxis::Latitude))
            wrongAxis = m.captured(1);
        return letter == u'S' || letter == u'W' ? -1 : 1;
    }
    return 0;
}

} // namespace

PositionReading ReadPosition(const QString &written, PositionAxis axis)
{
    const bool latitude = axis == PositionAxis::Latitude;
    const double limit = latitude ? 90 : 180;
    QString text = written.trimmed();
    if (text.isEmpty())
        return {std::nullopt, QStringLiteral("missing")};
    // A degree sign saved as UTF-8 reads as two 8-bit characters; the ordinal sign is a common stand-in.
    text.replace(QStringLiteral("\u00C2\u00B0"), QStringLiteral("\u00B0")).replace(u'\u00BA', u'\u00B0');
    // A comma only becomes the decimal point when it is the sole separator: "52,52" turns into
    // "52.52", but "1,234.5" is left as it is.
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.');

    QString wrongAxis;
    const int hemisphere = TakeHemisphere(text, axis, wrongAxis);
    if (!wrongAxis.isEmpty())
        return {std::nullopt, QStringLiteral("\"%1\" is not a hemisphere of a %2")
                                  .arg(wrongAxis, latitude ? QStringLiteral("latitude") : QStringLiteral("longitude"))};
    static const QRegularExpression unit(QStringLiteral(R"(\s*(degrees|degree|deg)$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.remove(unit);
    int sign = 1;
    // An explicit sign together with a hemisphere is refused, for example "-33.87S".
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        if (hemisphere != 0)
            return {std::nullopt, QStringLiteral("both a sign and a hemisphere")};
        sign = text.startsWith(u'-') ? -1 : 1;
        text.remove(0, 1);
    }

    // Degrees, then minutes, then seconds: numbers each followed by its mark or a blank.
    static const QRegularExpression part(QStringLiteral(R"(^\s*(\d+(?:\.\d+)?)\s*([°'"\x{2032}\x{2033}\x{2019}\x{201D}]|''|)\s*)"));
    double parts[3] = {0, 0, 0};
    int count = 0;
    while (!text.isEmpty() && count < 3) {
        const QRegularExpressionMatch m = part.match(text);
        if (!m.hasMatch() || m.capturedLength() == 0)
            break;
        const QString mark = m.captured(2);
        // An unmarked piece fills the slot after the last one filled, and a marked piece goes to
        // its mark's slot: "42 21.5" gives 42 degrees and 21.5 minutes.
        int slot = count;
        if (mark == u"°")
            slot = 0;
        else if (mark == u"'" || mark == u"\u2032" || mark == u"\u2019")
            slot = 1;
        else if (mark == u"\"" || mark == u"''" || mark == u"\u2033" || mark == u"\u201D")
            slot = 2;
        // Slots must rise: "21' 42°" and "42° 30°" are both refused.
        if (slot < count)
            return {std::nullopt, QStringLiteral("cannot be read")};
        parts[slot] = m.captured(1).toDouble();
        // A skipped slot stays 0, so 42°30" reads as 42 degrees plus 30 seconds.
        count = slot + 1;
        text.remove(0, m.capturedLength());
    }
    // Any leftover text, such as a stray word, makes the whole reading fail.
    if (count == 0 || !text.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("cannot be read")};
    // A fraction is only allowed in the last piece: "42.5 30" is refused, while "42 30.5" is
    // accepted.
    if (parts[1] >= 60 || parts[2] >= 60 || (count > 1 && std::floor(parts[0]) != parts[0])
        || (count > 2 && std::floor(parts[1]) != parts[1]))
        return {std::nullopt, QStringLiteral("minutes and seconds must be below 60, after whole degrees and minutes")};
    // Worked example: 42°21'30"N gives 42 + 21/60 + 30/3600 = 42.358333; a hemisphere and a sign
    // never both reach this line.
    const double degrees = (hemisphere != 0 ? hemisphere : sign) * (parts[0] + parts[1] / 60 + parts[2] / 3600);
    // The limit itself is allowed: 90 passes and 90.1 fails.
    if (std::abs(degrees) > limit)
        return {std::nullopt, QStringLiteral("out of range (%1 to %2)").arg(-limit).arg(limit)};
    return {degrees, QString()};
}

bool IsPlainSignedDecimal(const QString &text)
{
    return PlainDecimal().match(text).hasMatch();
}

QString PositionUploadText(const QString &text, double degrees)
{
    // Plain text goes out untouched, even with more or fewer decimals than six.
    if (IsPlainSignedDecimal(text))
        return text;
    // Trailing zeros are dropped: -33.5 turns into "-33.500000" and then "-33.5", and 42 into
    // "42." and then "42"; a tiny negative value ends as "-0" and is sent as "0".
    QString number = QString::number(degrees, 'f', 6);
    while (number.endsWith(u'0'))
        number.chop(1);
    if (number.endsWith(u'.'))
        number.chop(1);
    return number == u"-0" ? QStringLiteral("0") : number;
}
