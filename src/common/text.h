#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

// Small text and number helpers shared by the readers of the station's files.

// Splits 8-bit text into lines ending at CR, CR LF or LF. A last line without a line end counts.
QList<QByteArray> SplitLines(const QByteArray &content);

// The text with space characters (only those) removed at both ends.
QString TrimBlanks(const QString &text);

// The station's files are 8-bit text: one character per byte (Latin-1), whatever the bytes look
// like, so every byte comes back unchanged through EightBitBytes. Guessing UTF-8 would make a
// name's characters depend on the other lines of its file. The one place where file bytes become
// text, and back.
QString EightBitText(const QByteArray &bytes);
QByteArray EightBitBytes(const QString &text);

// The same for names held by the tracking library, which keeps the file's bytes in std::string.
QString EightBitText(const std::string &bytes);
std::string EightBitString(const QString &text);

// The number at the start of a text: optional sign, digits, at most one "." as decimal point;
// 0 when there is none; plus or minus infinity when it is beyond the range of a double.
double LeadingNumber(const QString &text);

// A number as the station shows it: plain decimal digits, no exponent, no group separators.
QString PlainNumber(double value);

// The whole number nearest to a value; halves go to the even neighbour. Values beyond the 64-bit
// range (and NaN) are clamped to it, so a huge number in a file cannot cause undefined behaviour.
qint64 RoundHalfEven(double value);
