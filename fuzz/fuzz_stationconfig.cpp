// conf.ini reading, and the LEFT/TOP rewrite read back: the edges written are the edges read.
#include "station/stationconfig.h"
#include "station/windowposition.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    // The first eight bytes are the two edges to write, four each in the machine's byte order; the
    // rest is the conf.ini text.
    int left = 0;
    int top = 0;
    std::memcpy(&left, data, 4);
    std::memcpy(&top, data + 4, 4);
    const QByteArray conf(reinterpret_cast<const char *>(data) + 8, qsizetype(size - 8));
    const SettingsFromFile before = ReadStationConfig(conf);
    if ((before.WindowLeft && *before.WindowLeft < 1) || (before.WindowTop && *before.WindowTop < 1))
        std::abort();

    const SettingsFromFile after = ReadStationConfig(RewriteWindowPosition(conf, left, top));
    // An edge of 0 or less is expected back as 1 and anything above 1,000,000,000 as that limit,
    // so a left of -5 reads back as 1.
    const int wantLeft = left > 0 ? qMin(left, 1'000'000'000) : 1;
    const int wantTop = top > 0 ? qMin(top, 1'000'000'000) : 1;
    if ((after.WindowLeft && *after.WindowLeft != wantLeft) || (after.WindowTop && *after.WindowTop != wantTop))
        std::abort();
    // A file holding neither edge before must hold both after the rewrite.
    if (!before.WindowLeft && !before.WindowTop && (!after.WindowLeft || !after.WindowTop))
        std::abort();
    return 0;
}
