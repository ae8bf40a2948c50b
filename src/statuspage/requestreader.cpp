#include "statuspage/requestreader.h"

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

namespace http = boost::beast::http;

struct RequestReader::Parser {
    http::request_parser<http::empty_body> parser;
};

QByteArray RequestHead::field(QByteArrayView name) const
{
    for (const auto &[key, value] : fields)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

RequestReader::RequestReader(qint64 maxHeadBytes, int maxHeadLines)
    : maxHeadBytes_(maxHeadBytes), maxHeadLines_(maxHeadLines)
{
    startNext();
}

RequestReader::~RequestReader() = default;

// A parser reads one message: each request gets a fresh one.
void RequestReader::startNext()
{
    parser_ = std::make_unique<Parser>();
    parser_->parser.header_limit(std::uint32_t(maxHeadBytes_));
}

namespace {

// Bytes that never belong in a request head: control characters other than the tab, and a CR or an
// LF that is not part of a CRLF. Judged on what has arrived, so any chunking gives the same verdict.
bool HasForbiddenBytes(QByteArrayView head)
{
    for (qsizetype i = 0; i < head.size(); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c == '\r') {
            if (i + 1 < head.size() && head[i + 1] != '\n')
                return true;
        } else if (c == '\n') {
            if (i == 0 || head[i - 1] != '\r')
                return true;
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            return true;
        }
    }
    return false;
}

} // namespace

RequestReader::Verdict RequestReader::read(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Verdict::NeedMore;
    // The parser sees a head only once it is whole, and the head alone: fed an unfinished one, or
    // the bytes after it, its verdict would depend on where the pieces broke.
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    const QByteArrayView seen = end < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(end + 4);
    if (HasForbiddenBytes(seen))
        return Verdict::Malformed;
    if (end < 0)
        return bytes.size() > maxHeadBytes_ ? Verdict::HeadTooLarge : Verdict::NeedMore;
    http::request_parser<http::empty_body> &parser = parser_->parser;
    boost::system::error_code error;
    const std::size_t used = parser.put(boost::asio::buffer(seen.data(), std::size_t(seen.size())), error);
    if (error == http::error::header_limit)
        return Verdict::HeadTooLarge;
    // A whole head the parser still wants more of is broken too (a version too short to read).
    if (error || !parser.is_header_done())
        return Verdict::Malformed;
    bytes.remove(0, qsizetype(used));
    const http::request<http::empty_body> &message = parser.get();
    head_ = RequestHead{};
    head_.method = QByteArray(message.method_string().data(), qsizetype(message.method_string().size()));
    head_.target = QByteArray(message.target().data(), qsizetype(message.target().size()));
    for (const auto &field : message)
        head_.fields.append({QByteArray(field.name_string().data(), qsizetype(field.name_string().size())),
                             QByteArray(field.value().data(), qsizetype(field.value().size()))});
    head_.bodyBytes = parser.chunked() ? -1 : qint64(parser.content_length().value_or(0));
    head_.hasBody = head_.bodyBytes != 0;
    head_.closes = !message.keep_alive() || head_.hasBody;
    startNext();
    if (head_.fields.size() + 1 > maxHeadLines_)
        return Verdict::HeadTooLarge;
    return Verdict::Complete;
}
