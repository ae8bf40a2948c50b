/*
 * Builds the status page's HTTP/1.1 answers. Text makes a plain-text answer, and PageAnswerBytes
 * turns any answer into a status line, the fixed headers, the answer's own headers, an optional
 * close, a blank line and the body.
 */
#include "statuspage/pageanswer.h"

namespace {

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 421: return "Misdirected Request";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    // Any status not listed still gets a reason phrase, "Error", so the status line stays well
    // formed.
    default: return "Error";
    }
}

} // namespace

PageAnswer PageAnswer::Text(int status, const QByteArray &text, QList<std::pair<QByteArray, QByteArray>> headers)
{
    // The added newline is part of the body, so Content-Length counts it.
    return PageAnswer{status, "text/plain; charset=utf-8", text + '\n', std::move(headers)};
}

QByteArray PageAnswerBytes(const PageAnswer &answer, bool head, bool closes)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonPhrase(answer.status) + "\r\n";
    const auto add = [&bytes](const QByteArray &name, const QByteArray &value) { bytes += name + ": " + value + "\r\n"; };
    add("Content-Type", answer.contentType);
    // The body's size is sent even when `head` drops the body, so a HEAD answer reports the length
    // GET would send.
    add("Content-Length", QByteArray::number(answer.body.size()));
    add("Cache-Control", "no-store");
    add("X-Content-Type-Options", "nosniff");
    add("Referrer-Policy", "no-referrer");
    add("X-Frame-Options", "DENY");
    // The answer's own headers follow the fixed ones, and duplicates are not filtered.
    for (const auto &[name, value] : answer.headers)
        add(name, value);
    if (closes)
        add("Connection", "close");
    bytes += "\r\n";
    if (!head)
        bytes += answer.body;
    return bytes;
}
