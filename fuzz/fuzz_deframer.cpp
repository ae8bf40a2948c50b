// The deframer, fed in chunkings the input chooses, must give exactly what a byte-at-a-time
// model of the stream gives.
#include "kiss/kissdeframer.h"
#include "kiss/kissframe.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Model {
    QList<QByteArray> frames;
    int dropped = 0;
    bool inFrame = false;
    bool skipping = false;
    QByteArray pending;

    void feed(char byte)
    {
        if (byte == Kiss::Fend) {
            if (inFrame && pending.size() > 1)
                frames << pending + Kiss::Fend;
            inFrame = true;
            skipping = false;
            pending = QByteArray(1, Kiss::Fend);
        } else if (inFrame) {
            if (pending.size() + 1 > KissDeframer::MaxFrameBytes - 1) {
                ++dropped;
                inFrame = false;
                skipping = true;
                pending.clear();
            } else {
                pending += byte;
            }
        }
    }
};

// The stream: the input after two header bytes; when the first header byte asks for it, a run of
// bytes long enough to overflow a frame goes in at a place the second one picks.
QByteArray StreamOf(const uint8_t *data, size_t size)
{
    QByteArray stream(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    if (data[0] & 0x80) {
        const qsizetype at = stream.isEmpty() ? 0 : data[1] % stream.size();
        stream.insert(at, QByteArray(KissDeframer::MaxFrameBytes + (data[0] & 0x7F), 'x'));
    }
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray stream = StreamOf(data, size);
    Model model;
    for (const char byte : stream)
        model.feed(byte);

    KissDeframer deframer;
    QList<QByteArray> frames;
    int notices = 0;
    unsigned seed = data[1] | (data[0] << 8);
    for (qsizetype at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype chunk = 1 + qsizetype((seed >> 16) % 300);
        const DeframedBytes out = deframer.feed(stream.mid(at, chunk));
        frames += out.frames;
        notices += int(out.notices.size());
        at += chunk;
    }
    if (frames != model.frames || notices != model.dropped)
        std::abort();
    const bool pendingFrame = model.inFrame && model.pending.size() > 1;
    if (deframer.reset().isEmpty() == pendingFrame)
        std::abort();
    return 0;
}
