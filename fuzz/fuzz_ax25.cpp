// Unescaping and the AX.25 header of any arrival.
#include "kiss/ax25header.h"
#include "kiss/kissframe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray rxData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray unescaped = KissUnescape(rxData);
    if (unescaped.size() > rxData.size())
        std::abort();
    const QString hex = FrameHexOf(unescaped);
    if (hex.size() % 2 != 0 || HexDumpOf(rxData).size() != 3 * rxData.size())
        std::abort();
    const Ax25Header header = DecodeAx25Header(rxData);
    if ((header.kind == Ax25Header::Kind::TooShort) != (rxData.size() <= 18))
        std::abort();
    // A call sign is at most six characters, a dash and a two-digit SSID.
    if (header.kind == Ax25Header::Kind::Decoded && (header.source.size() > 9 || header.dest.size() > 9))
        std::abort();
    return 0;
}
