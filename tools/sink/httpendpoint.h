#pragma once

// The server side of the small local HTTP/1.1 endpoints that receive uploads (the sink tool, the
// test server): requests read from the bytes of a connection, responses written back.
// Header-only so each can build it in.

#include "upload/headerblocks.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>


struct HttpRequest {
    QByteArray method, target, version;
    HttpHeaders headers;
    QByteArray body;

    // The value of the first header of this name (any letter case); empty when there is none.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }

    bool keepAlive() const
    {
        const QByteArray connection = header("Connection").toLower();
        return version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
    }
};

class HttpRequestReader {
public:
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    static constexpr qsizetype MaxBodyBytes = 16 * 1024 * 1024;

    void append(const QByteArray &bytes) { buffer_ += bytes; }

    // The next whole request, when the bytes so far hold one. After a malformed request failed()
    // holds and nothing more is read: the connection cannot be resynchronised.
    std::optional<HttpRequest> next()
    {
        if (failed())
            return std::nullopt;
        // The limit (the blank line included) holds however the bytes arrived: a head too large is
        // refused whether its end came in the same read or is still to come.
        const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
        if ((headEnd < 0 ? buffer_.size() : headEnd + 4) > MaxHeadBytes) {
            error_ = QStringLiteral("request head too large");
            return std::nullopt;
        }
        if (headEnd < 0)
            return std::nullopt;
        HttpRequest request;
        qsizetype bodyLength = 0;
        if (!readHead(buffer_.left(headEnd), request, bodyLength))
            return std::nullopt;
        const qsizetype total = headEnd + 4 + bodyLength;
        if (buffer_.size() < total)
            return std::nullopt;
        request.body = buffer_.mid(headEnd + 4, bodyLength);
        buffer_.remove(0, total);
        return request;
    }

    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }

private:
    bool fail(const QString &why)
    {
        error_ = why;
        return false;
    }

    bool readHead(const QByteArray &head, HttpRequest &request, qsizetype &bodyLength)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        if (start.size() != 3 || !start.at(2).startsWith("HTTP/1."))
            return fail(QStringLiteral("malformed request line"));
        request.method = start.at(0);
        request.target = start.at(1);
        request.version = start.at(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return fail(QStringLiteral("malformed header line"));
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (!request.header("Transfer-Encoding").isEmpty())
            return fail(QStringLiteral("chunked bodies are not supported"));
        const QByteArray length = request.header("Content-Length");
        bool ok = true;
        bodyLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
        if (!ok || bodyLength < 0 || bodyLength > MaxBodyBytes)
            return fail(QStringLiteral("bad Content-Length"));
        return true;
    }

    QByteArray buffer_;
    QString error_;
};

inline QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A whole response: the status line (HTTP/1.1, the status and its reason phrase, unless
// `statusLine` is given), Content-Length, the further headers, the body.
inline QByteArray HttpResponseBytes(int status, const QByteArray &body, const HttpHeaders &headers = {},
                                    const QByteArray &statusLine = {})
{
    QByteArray out = statusLine.isEmpty()
        ? "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status)
        : statusLine;
    out += "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out + "\r\n" + body;
}
