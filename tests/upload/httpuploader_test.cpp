#include "upload/headerblocks.h"
#include "httptestserver.h"
#include "upload/httpuploader.h"
#include "upload/requestbody.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkReply>

namespace {

constexpr int TimeoutMs = 300;

class HttpUploaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&uploader, &HttpUploader::answered, [this](const HttpAnswer &a) { answers.append(a); });
    }

    // Posts and waits for the answer; also checks that no second answer follows.
    HttpAnswer postAndWait(const QString &url, const QByteArray &body = "noradID=43666",
                           const QString &headerBlock = TelemetryServerHeaders)
    {
        const qsizetype before = answers.size();
        uploader.post(url, body, headerBlock);
        EXPECT_TRUE(uploader.busy());
        EXPECT_EQ(answers.size(), before) << "answered before post() returned";
        EXPECT_TRUE(WaitFor([&] { return answers.size() > before; }));
        RunEventsFor(20);
        EXPECT_EQ(answers.size(), before + 1);
        EXPECT_FALSE(uploader.busy());
        return answers.value(before);
    }

    HttpTestServer server;
    HttpUploader uploader{TimeoutMs};
    QList<HttpAnswer> answers;
};

TEST_F(HttpUploaderTest, BodyAndHeadersArriveAsBuilt)
{
    const QString body = BuildRequestBody({"43666", "N0CALL", "13.40", "52.52", "9C94A6"}, "2022-09-19T14:05:09.123Z");
    const HttpAnswer answer = postAndWait(server.url("/receiver.php?"), body.toUtf8());
    EXPECT_EQ(answer.state, HttpAnswer::Complete);

    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/receiver.php?");
    EXPECT_EQ(request.body.toStdString(),
              "noradID=43666&source=N0CALL&timestamp=2022-09-19T14:05:09.123Z&frame=9C94A6&locator=longLat"
              "&longitude=13.40&latitude=52.52&version=1.4.2");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Connection").toLower(), "keep-alive");
}

TEST_F(HttpUploaderTest, EveryHeaderBlockSendsTheFormContentType)
{
    for (const QString &block : {TelemetryServerHeaders, TeamKeepAliveHeaders, TeamFormHeaders})
        postAndWait(server.url(), "a=1", block);
    ASSERT_EQ(server.requests().size(), 3);
    for (const RecordedRequest &request : server.requests())
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
}

struct StatusCase {
    int status;
    UploadVerdict verdict;
    const char *headers;
};

class AnswerStatus : public HttpUploaderTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(AnswerStatus, CompleteAnswerCarriesStatusAndHeaderText)
{
    const StatusCase c = GetParam();
    HttpTestReply reply = HttpTestReply::Status(c.status);
    reply.headers = {{"X-Trace", "2005"}};
    reply.body = "body is read and dropped";
    server.setReply(reply);

    const HttpAnswer answer = postAndWait(server.url("/upload"));
    EXPECT_EQ(answer.state, HttpAnswer::Complete);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(VerdictOf(answer.status), c.verdict);
    EXPECT_EQ(answer.headers.toStdString(), c.headers);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, AnswerStatus,
    ::testing::Values(StatusCase{200, UploadVerdict::Ok, "HTTP/1.1 200 OK\r\nContent-Length: 24\r\nX-Trace: 2005"},
                      StatusCase{201, UploadVerdict::Ok, "HTTP/1.1 201 Created\r\nContent-Length: 24\r\nX-Trace: 2005"},
                      StatusCase{400, UploadVerdict::Fail, "HTTP/1.1 400 Bad Request\r\nContent-Length: 24\r\nX-Trace: 2005"},
                      StatusCase{404, UploadVerdict::Fail, "HTTP/1.1 404 Not Found\r\nContent-Length: 24\r\nX-Trace: 2005"},
                      StatusCase{500, UploadVerdict::Fail,
                                 "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 24\r\nX-Trace: 2005"},
                      // Redirects are answers, not followed: the body goes nowhere else.
                      StatusCase{302, UploadVerdict::Neither,
                                 "HTTP/1.1 302 Found\r\nContent-Length: 24\r\nX-Trace: 2005"}));

TEST_F(HttpUploaderTest, ServerThatNeverAnswersTimesOutAndTheNextPostWorks)
{
    server.queueReply(HttpTestReply::Silent());
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer silent = postAndWait(server.url());
    EXPECT_GE(clock.elapsed(), TimeoutMs);
    EXPECT_EQ(silent.state, HttpAnswer::Failed);
    EXPECT_EQ(silent.responseCode, QNetworkReply::TimeoutError);
    EXPECT_TRUE(silent.responseInfo.contains("no complete answer")) << silent.responseInfo.toStdString();

    EXPECT_EQ(postAndWait(server.url()).state, HttpAnswer::Complete);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HttpUploaderTest, ClosedPortFails)
{
    const HttpAnswer answer = postAndWait(QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::ClosedPort()));
    EXPECT_EQ(answer.state, HttpAnswer::Failed);
    EXPECT_EQ(answer.responseCode, QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(AnswerLogText(answer), " 1: " + answer.responseInfo);
}

TEST_F(HttpUploaderTest, UrlsThatCannotBePostedToFail)
{
    for (const char *url : {"", "no url at all", "http://", "ftp://127.0.0.1/upload", "file:///tmp/x",
                            "http://127.0.0.1:99999/"}) {
        const HttpAnswer answer = postAndWait(QString::fromLatin1(url));
        EXPECT_EQ(answer.state, HttpAnswer::Failed) << url;
        EXPECT_FALSE(answer.responseInfo.isEmpty()) << url;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpUploaderTest, SequentialPostsShareOneConnection)
{
    server.setReply(HttpTestReply::Status(201));
    for (int i = 0; i < 50; ++i) {
        uploader.post(server.url(), "a=1", TelemetryServerHeaders);
        ASSERT_TRUE(WaitFor([&] { return answers.size() == i + 1; }));
        ASSERT_EQ(answers.last().status, 201);
    }
    EXPECT_EQ(server.requests().size(), 50);
    EXPECT_EQ(server.connectionCount(), 1);
}

} // namespace
