// The sink's request reader, fed in chunkings the input chooses: the same requests (or the same
// refusal) whatever the chunking.
#include "sink/httpendpoint.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
    QList<QByteArray> requests; // method, target and body of each, joined
    bool failed = false;
};

Outcome ReadInChunks(const QByteArray &bytes, qsizetype chunk)
{
    HttpRequestReader reader;
    Outcome outcome;
    for (qsizetype at = 0; at < bytes.size() && !reader.failed(); at += chunk) {
        reader.append(bytes.mid(at, chunk));
        while (const std::optional<HttpRequest> request = reader.next()) {
            outcome.requests << request->method + ' ' + request->target + '\n' + request->body;
            request->keepAlive();
        }
    }
    outcome.failed = reader.failed();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const Outcome whole = ReadInChunks(bytes, qMax<qsizetype>(bytes.size(), 1));
    const Outcome pieces = ReadInChunks(bytes, 1 + data[0] % 64);
    // Pieces may stop at a refusal the whole read also meets; before that they agree.
    if (whole.failed != pieces.failed || whole.requests != pieces.requests)
        std::abort();
    return 0;
}
