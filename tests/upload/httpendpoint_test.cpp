/*
 * Checks the small HTTP layer of the sink. HttpRequestReader is fed bytes in any chunks through
 * append(), and next() hands out each whole request once it has arrived. A malformed or oversized
 * head sets failed() and stops it for good. HttpResponseBytes builds a response from a status, a
 * body and extra headers.
 */
#include "sink/httpendpoint.h"

#include <gtest/gtest.h>

namespace {

// The GET starts right after the 5 body bytes, so the reader must use Content-Length to find where
// the first request ends. The header is written in lower case but looked up as "Content-Length",
// which shows the lookup ignores case.
const QByteArray TwoRequests = "POST /a?x HTTP/1.1\r\nHost: h\r\ncontent-length: 5\r\n\r\nhello"
                               "GET /b HTTP/1.1\r\nConnection: close\r\n\r\n";

TEST(HttpRequestReader, ReadsRequestsWhateverTheChunking)
{
    // Reads of 1 and 7 bytes split the stream inside lines, inside the blank line and inside the
    // body, while the whole-size read gives both requests at once. Either way, the while loop
    // drains every request that is complete after each append.
    for (const int chunk : {1, 7, int(TwoRequests.size())}) {
        HttpRequestReader reader;
        QList<HttpRequest> requests;
        for (qsizetype at = 0; at < TwoRequests.size(); at += chunk) {
            reader.append(TwoRequests.mid(at, chunk));
            while (auto request = reader.next())
                requests.append(*request);
        }
        ASSERT_EQ(requests.size(), 2) << chunk;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/a?x");
        EXPECT_EQ(requests[0].header("Content-Length"), "5");
        EXPECT_EQ(requests[0].body, "hello");
        EXPECT_TRUE(requests[0].keepAlive());
        EXPECT_EQ(requests[1].method, "GET");
        EXPECT_TRUE(requests[1].body.isEmpty());
        EXPECT_FALSE(requests[1].keepAlive());
        EXPECT_FALSE(reader.failed());
    }
}

TEST(HttpRequestReader, MalformedRequestsStopTheReader)
{
    // The cases are a request line without its parts, a header line without a colon, a negative
    // length, a length too large to accept, chunked transfer encoding, and a head one byte over
    // MaxHeadBytes that never reaches a blank line.
    for (const QByteArray &bad : {QByteArray("NONSENSE\r\n\r\n"), QByteArray("POST / HTTP/1.1\r\nno colon\r\n\r\n"),
                                 QByteArray("POST / HTTP/1.1\r\nContent-Length: -3\r\n\r\n"),
                                 QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n"),
                                 QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"),
                                 QByteArray(HttpRequestReader::MaxHeadBytes + 1, 'a')}) {
        HttpRequestReader reader;
        reader.append(bad);
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_TRUE(reader.failed()) << bad.left(40).toStdString();
    }
}

// An 89 KB head is refused in one read and in 1 KB reads alike; a head that fits with its blank
// line is read.
TEST(HttpRequestReader, TheHeadLimitHoldsWhateverTheChunking)
{
    const auto request = [](qsizetype headBytes) {
        const QByteArray start = "GET / HTTP/1.1\r\nX: ";
        return start + QByteArray(headBytes - start.size(), 'a') + "\r\n\r\n";
    };
    const struct {
        qsizetype headBytes;
        bool refused;
    } rows[] = {{89 * 1024, true}, {HttpRequestReader::MaxHeadBytes - 3, true}, {HttpRequestReader::MaxHeadBytes - 4, false}};
    for (const auto &row : rows) {
        const QByteArray bytes = request(row.headBytes);
        for (const qsizetype chunk : {bytes.size(), qsizetype(1024)}) {
            HttpRequestReader reader;
            bool read = false;
            // Feeding stops once the reader has failed. `read` records whether any request came
            // out at all.
            for (qsizetype at = 0; at < bytes.size() && !reader.failed(); at += chunk) {
                reader.append(bytes.mid(at, chunk));
                read = read || reader.next().has_value();
            }
            EXPECT_EQ(reader.failed(), row.refused) << row.headBytes << " in reads of " << chunk;
            EXPECT_EQ(read, !row.refused) << row.headBytes << " in reads of " << chunk;
        }
    }
}

TEST(HttpResponseBytes, StatusLineLengthAndHeaders)
{
    // The reason phrase "Created" is filled in from 201, Content-Length is counted from the body
    // (2 for "ok"), and extra headers follow it. A fourth argument replaces the whole status line.
    EXPECT_EQ(HttpResponseBytes(201, "ok", {{"X-A", "1"}}).toStdString(),
              "HTTP/1.1 201 Created\r\nContent-Length: 2\r\nX-A: 1\r\n\r\nok");
    EXPECT_EQ(HttpResponseBytes(201, {}, {}, "HTTP/1.0 201 Created").toStdString(),
              "HTTP/1.0 201 Created\r\nContent-Length: 0\r\n\r\n");
}

} // namespace
