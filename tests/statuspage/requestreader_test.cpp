// Reading request heads as they arrive: the verdict is the same whether the bytes come at once or
// one by one, also for heads with bytes that never belong there.
#include "statuspage/requestreader.h"

#include <gtest/gtest.h>

namespace {

// Each call passes every byte received so far, not just the new chunk. The first verdict other
// than NeedMore is returned; NeedMore is returned if the bytes run out first.
RequestReader::Verdict VerdictOf(const QByteArray &bytes, qsizetype chunk)
{
    RequestReader reader(64, 4);
    QByteArray unread;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        unread += bytes.mid(at, chunk);
        const RequestReader::Verdict verdict = reader.read(unread);
        if (verdict != RequestReader::Verdict::NeedMore)
            return verdict;
    }
    return RequestReader::Verdict::NeedMore;
}

TEST(RequestReader, SameVerdictWhateverTheChunking)
{
    using V = RequestReader::Verdict;
    const struct {
        const char *what;
        QByteArray bytes;
        V verdict;
    } cases[] = {
        {"whole head", "GET /status.json HTTP/1.1\r\nHost: x\r\n\r\n", V::Complete},
        {"unfinished", "GET /status.json HTTP/1.1\r\nHost: x\r\n", V::NeedMore},
        {"control byte in an unfinished target", QByteArray("GET /stat\x07GET\0\0", 15), V::Malformed},
        {"NUL in a field", QByteArray("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29), V::Malformed},
        {"bare LF", "GET / HTTP/1.1\nHost: x\n\n", V::Malformed},
        {"CR without LF", "GET / HTTP/1.1\rHost: x\r\n\r\n", V::Malformed},
        {"a version too short to read, the next request behind it", "GET /x abc\r\n\r\nPOST / HTTP/1.1\r\n", V::Malformed},
        {"no end within the limit", "GET /" + QByteArray(80, 'a'), V::HeadTooLarge},
        {"too many lines", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", V::HeadTooLarge},
    };
    for (const auto &c : cases) {
        // Whole, one byte at a time, and five bytes at a time, which splits CRLF pairs and control
        // bytes across reads. Each case must give the same verdict in all three.
        for (const qsizetype chunk : {c.bytes.size(), qsizetype(1), qsizetype(5)})
            EXPECT_EQ(VerdictOf(c.bytes, chunk), c.verdict) << c.what << ", chunks of " << chunk;
    }
}

} // namespace
