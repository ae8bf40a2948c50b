#pragma once

#include <QString>

// The end of one HTTP request.
struct HttpAnswer {
    // Whether an answer arrived whole; the event log shows the code or the headers, never this.
    enum class State { Failed, Complete };
    State state = State::Failed;
    // The caller's tag of the post this answers.
    quint64 tag = 0;
    // Failed: a number and a text saying why (no connection, timed out, answer cut short, ...).
    int responseCode = 0;
    QString responseInfo;
    // Complete: the status line ("HTTP/1.1 201 Created") and each header line, joined by CR LF,
    // the numeric status and the Retry-After value the server gave, if any.
    QString headers;
    int status = 0;
    QString retryAfter;
    // The start of the answer's body as a line of text (see AnswerReasonText): a refusal's reason.
    QString reason;
    // A redirect: where it points (absolute), and why it was not followed when it could have been.
    QString location;
    QString notFollowed;
    // A 308 on the way that was followed: the address that takes the posts from now on.
    QString movedForGood;
};

// The longest reason kept from an answer's body.
constexpr int MaxReasonLength = 200;

// The start of an answer's body as one line: decoded as UTF-8, control characters removed (line
// breaks and tabs become one blank), at most MaxReasonLength characters.
QString AnswerReasonText(const QByteArray &body);

enum class UploadVerdict { Ok, Fail, Neither };

// 2xx is success, 4xx and 5xx failure, anything else neither.
UploadVerdict VerdictOf(int status);

// The event-log text of an answer, without the leading timestamp:
//   failed:   the code with one blank in front (a minus when negative), ": ", the text;
//   complete: the header text with every CR LF turned into one blank.
QString AnswerLogText(const HttpAnswer &answer);
