// The reader of rotctld's and rigctld's answers on any bytes: fed whole or cut into pieces where
// the input says, it comes to the same end, and a complete answer holds only what a daemon writes.
#include "hamlib/daemonreply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const QByteArray names[] = {"", "get_pos", "set_pos", "get_freq", "set_freq", "set_mode"};
    const QByteArray expected = names[data[0] % 6];
    const int cut = data[1];
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));

    ReplyReader whole(expected);
    whole.append(bytes);
    ReplyReader pieces(expected);
    for (qsizetype at = 0; at < bytes.size(); at += cut + 1)
        pieces.append(bytes.mid(at, cut + 1));
    if (whole.status() != pieces.status())
        std::abort();
    if (whole.status() == ReplyReader::Status::Complete) {
        const DaemonReply &reply = whole.reply();
        if (!expected.isEmpty() && !reply.command.isEmpty() && reply.command != expected)
            std::abort();
        if (reply.values != pieces.reply().values || reply.code != pieces.reply().code)
            std::abort();
        if (reply.values.size() > ReplyReader::MaxLines)
            std::abort();
        reply.number("Azimuth");
        reply.number("Frequency");
    }
    return 0;
}
