/*
 * Checks the two helpers that turn an upload's HTTP answer into a verdict and a log line.
 * VerdictOf gives Ok for statuses 200 to 299, Fail for 400 to 599, and Neither for anything else,
 * including 1xx, 3xx, 0 and 600. AnswerLogText writes a failed answer as its code padded to two
 * characters, a colon and the info text. It writes a complete answer as its headers with each CRLF
 * turned into a space.
 */
#include "upload/httpanswer.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpAnswer, VerdictIsTheStatusClass)
{
    const struct {
        int status;
        UploadVerdict verdict;
    } cases[] = {{100, UploadVerdict::Neither}, {199, UploadVerdict::Neither}, {200, UploadVerdict::Ok},
                 {201, UploadVerdict::Ok},       {299, UploadVerdict::Ok},      {302, UploadVerdict::Neither},
                 {400, UploadVerdict::Fail},     {404, UploadVerdict::Fail},    {500, UploadVerdict::Fail},
                 {599, UploadVerdict::Fail},     {600, UploadVerdict::Neither}, {0, UploadVerdict::Neither}};
    for (const auto &c : cases)
        EXPECT_EQ(VerdictOf(c.status), c.verdict) << c.status;
}

TEST(HttpAnswer, LogTextOfBothStates)
{
    HttpAnswer failed;
    failed.state = HttpAnswer::State::Failed;
    failed.responseCode = 1;
    failed.responseInfo = "Connection refused";
    EXPECT_EQ(AnswerLogText(failed), " 1: Connection refused");
    failed.responseCode = -5;
    EXPECT_EQ(AnswerLogText(failed), "-5: Connection refused");

    HttpAnswer complete;
    complete.state = HttpAnswer::State::Complete;
    complete.status = 201;
    complete.headers = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\nServer: x";
    EXPECT_EQ(AnswerLogText(complete), "HTTP/1.1 201 Created Content-Length: 0 Server: x");
}

} // namespace
