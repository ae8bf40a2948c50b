// The status page's reading of request heads, fed in chunkings the input chooses: it reaches the
// same verdict, on the same head, whatever the chunking, and never lets a head past its limits.
#include "statuspage/requestreader.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 MaxHeadBytes = 2048;
constexpr int MaxHeadLines = 16;

struct Outcome {
    RequestReader::Verdict verdict = RequestReader::Verdict::NeedMore;
    RequestHead head;
    qsizetype left = 0;
};

Outcome FirstHead(const QByteArray &bytes, qsizetype chunk)
{
    RequestReader reader(MaxHeadBytes, MaxHeadLines);
    QByteArray unread;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        unread += bytes.mid(at, chunk);
        const RequestReader::Verdict verdict = reader.read(unread);
        if (verdict != RequestReader::Verdict::NeedMore)
            return {verdict, reader.head(), bytes.size() - qMin(bytes.size(), at + chunk) + unread.size()};
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const Outcome whole = FirstHead(bytes, qMax<qsizetype>(bytes.size(), 1));
    const Outcome chunked = FirstHead(bytes, 1 + data[0] % 64);
    if (chunked.verdict != whole.verdict)
        std::abort();
    if (whole.verdict == RequestReader::Verdict::Complete
        && (chunked.head.target != whole.head.target || chunked.head.fields != whole.head.fields || chunked.left != whole.left
            || bytes.size() - whole.left > MaxHeadBytes || whole.head.fields.size() + 1 > MaxHeadLines))
        std::abort();
    return 0;
}
