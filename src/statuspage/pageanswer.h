#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// One answer of the status page, before it is written.
struct PageAnswer {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers; // beyond those every answer carries

    // A short plain-text answer.
    static PageAnswer Text(int status, const QByteArray &text, QList<std::pair<QByteArray, QByteArray>> headers = {});
};

// The answer's bytes: status line, the headers every answer carries, the answer's own, and the
// body unless `head` (a HEAD request gets GET's head alone). `closes` adds "Connection: close".
QByteArray PageAnswerBytes(const PageAnswer &answer, bool head, bool closes);
