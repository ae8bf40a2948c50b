#include "kiss/ax25header.h"

#include "common/text.h"

namespace {

// Byte positions (from 0) in the frame as received.
constexpr int DestStart = 2;
constexpr int SourceStart = 9;
constexpr int PidPosition = 17;
constexpr int CallLength = 6;
constexpr quint8 PidNoLayer3 = 0xF0;
static_assert(PidPosition + 1 - DestStart == Ax25InfoStart, "the frame starts where the destination does");

// Address characters are shifted left by one bit. An odd byte, which a well-formed address never
// holds, rounds half to even.
QChar AddressChar(quint8 byte)
{
    int code = byte / 2;
    if ((byte & 1) && (code & 1))
        ++code;
    return QChar(code);
}

// Six characters and the SSID byte after them; "-SSID" only for a non-zero SSID, and then the
// blanks are trimmed. With SSID 0 the six characters stay as they are, trailing blanks included.
QString AddressAt(const QByteArray &rxData, int start)
{
    QString call;
    for (int i = 0; i < CallLength; ++i)
        call += AddressChar(static_cast<quint8>(rxData[start + i]));
    const int ssid = (static_cast<quint8>(rxData[start + CallLength]) & 0x1E) / 2;
    if (ssid == 0)
        return call;
    return TrimBlanks(call) + u'-' + QString::number(ssid);
}

} // namespace

Ax25Header DecodeAx25Header(const QByteArray &rxData)
{
    Ax25Header header;
    if (rxData.size() <= PidPosition + 1)
        return header;
    if (static_cast<quint8>(rxData[PidPosition]) != PidNoLayer3) {
        header.kind = Ax25Header::Kind::NotAx25;
        return header;
    }
    header.kind = Ax25Header::Kind::Decoded;
    header.dest = AddressAt(rxData, DestStart);
    header.source = AddressAt(rxData, SourceStart);
    return header;
}
