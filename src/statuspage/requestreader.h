#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>
#include <utility>

// One request's head, as the page needs it.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> fields;
    bool hasBody = false;   // a Content-Length above 0 or a chunked body
    qint64 bodyBytes = 0;   // its Content-Length; -1 when chunked
    // The connection closes after the answer: the client asked so (HTTP/1.0 without keep-alive,
    // "Connection: close"), or the request has a body, which the page never reads.
    bool closes = false;

    // The value of the first field of that name (any case), or empty.
    QByteArray field(QByteArrayView name) const;
};

// Reads request heads from a connection's bytes with Boost.Beast's HTTP parser: its parser alone,
// the sockets, timers and TLS stay Qt's. It bounds the head's bytes and lines; a body it leaves
// unread.
class RequestReader {
public:
    enum class Verdict { NeedMore, Complete, HeadTooLarge, Malformed };

    RequestReader(qint64 maxHeadBytes, int maxHeadLines);
    ~RequestReader();

    // Takes the head from the front of `bytes` once it is whole (Complete: see head()), else
    // leaves `bytes` as they are. Call again with more bytes appended after NeedMore.
    Verdict read(QByteArray &bytes);
    const RequestHead &head() const { return head_; }

private:
    struct Parser;
    void startNext();

    qint64 maxHeadBytes_;
    int maxHeadLines_;
    std::unique_ptr<Parser> parser_;
    RequestHead head_;
};
