// The status page's watch over a request's bytes, fed in chunkings the input chooses: it reaches
// the same verdict whatever the chunking, and never lets a request past its limits.
#include "statuspage/connectionguard.h"

#include <cstdint>
#include <cstdlib>

namespace {

ConnectionLimits Limits()
{
    ConnectionLimits limits;
    limits.maxRequestBytes = 2048;
    limits.maxHeaderLines = 16;
    return limits;
}

RequestHeadScan::Verdict FirstRefusal(const QByteArray &bytes, qsizetype chunk, const ConnectionLimits &limits)
{
    RequestHeadScan scan(limits);
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const RequestHeadScan::Verdict verdict = scan.feed(QByteArrayView(bytes).sliced(at, qMin(chunk, bytes.size() - at)));
        if (verdict != RequestHeadScan::Verdict::Fine)
            return verdict;
    }
    return RequestHeadScan::Verdict::Fine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const ConnectionLimits limits = Limits();
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const RequestHeadScan::Verdict whole = FirstRefusal(bytes, qMax<qsizetype>(bytes.size(), 1), limits);
    if (FirstRefusal(bytes, 1 + data[0] % 64, limits) != whole)
        std::abort();
    if (whole == RequestHeadScan::Verdict::Fine && (bytes.size() > limits.maxRequestBytes || bytes.count('\n') > 2 * 2048))
        std::abort();
    return 0;
}
