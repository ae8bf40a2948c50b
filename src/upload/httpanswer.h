#pragma once

#include <QString>

// The end of one HTTP request.
struct HttpAnswer {
    enum State { Failed = 11, Complete = 12 };
    State state = Failed;
    // Failed: a number and a text saying why (no connection, timed out, invalid URL, ...).
    int responseCode = 0;
    QString responseInfo;
    // Complete: the status line ("HTTP/1.1 201 Created") and each header line, joined by CR LF,
    // and the numeric status.
    QString headers;
    int status = 0;
};

enum class UploadVerdict { Ok, Fail, Neither };

// 2xx is success, 4xx and 5xx failure, anything else neither.
UploadVerdict VerdictOf(int status);

// The event-log text of an answer, without the leading timestamp:
//   failed:   the code with one blank in front (a minus when negative), ": ", the text;
//   complete: the header text with every CR LF turned into one blank.
QString AnswerLogText(const HttpAnswer &answer);
