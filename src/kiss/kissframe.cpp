/*
 * Builds hex text of frames and undoes KISS byte stuffing. ByteToHex and HexDumpOf share one digit
 * table.
 */
#include "kiss/kissframe.h"

namespace {

const char HexDigits[] = "0123456789ABCDEF";

} // namespace

QString ByteToHex(quint8 byte)
{
    // For example, 0xC0 gives high nibble 12, which is "C", and low nibble 0, which is "0".
    const QChar digits[2] = {QLatin1Char(HexDigits[byte >> 4]), QLatin1Char(HexDigits[byte & 0x0F])};
    return QString(digits, 2);
}

QString HexDumpOf(const QByteArray &rxData)
{
    // Each byte fills exactly three characters, so the string is sized once and written through a
    // pointer; empty input gives an empty string.
    QString dump(rxData.size() * 3, Qt::Uninitialized);
    QChar *out = dump.data();
    for (const char c : rxData) {
        const auto byte = static_cast<quint8>(c);
        *out++ = QLatin1Char(HexDigits[byte >> 4]);
        *out++ = QLatin1Char(HexDigits[byte & 0x0F]);
        *out++ = u' ';
    }
    return dump;
}

QByteArray KissUnescape(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    bool afterFesc = false;
    for (const char c : bytes) {
        if (afterFesc) {
            if (c == Kiss::Tfend)
                out += Kiss::Fend;
            else if (c == Kiss::Tfesc)
                out += Kiss::Fesc;
            afterFesc = false;
        } else if (c == Kiss::Fesc) {
            afterFesc = true;
        } else {
            out += c;
        }
    }
    return out;
}

QString FrameHexOf(const QByteArray &kissFrame)
{
    if (kissFrame.size() < 4)
        return QString();
    // For example, C0 00 41 42 C0 gives "4142".
    return QString::fromLatin1(kissFrame.mid(2, kissFrame.size() - 3).toHex().toUpper());
}

bool IsKissDataFrame(const QByteArray &rxData)
{
    // For example, command bytes 0x00 and 0x10 count as data, while 0x09 does not.
    return rxData.size() >= 2 && rxData[0] == Kiss::Fend && (rxData[1] & 0x0F) == 0;
}
