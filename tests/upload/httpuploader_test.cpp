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
    EXPECT_EQ(answer.state, HttpAnswer::State::Complete);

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
    reply.headers = {{"x-TRACE", "2005"}};  // the log writes header names in their usual capitals
    reply.body = "body is read and dropped";
    server.setReply(reply);

    const HttpAnswer answer = postAndWait(server.url("/upload"));
    EXPECT_EQ(answer.state, HttpAnswer::State::Complete);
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
                                 "HTTP/1.1 302 Found\r\nContent-Length: 24\r\nX-Trace: 2005"}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return std::to_string(info.param.status); });

TEST_F(HttpUploaderTest, ServerThatNeverAnswersTimesOutAndTheNextPostWorks)
{
    server.queueReply(HttpTestReply::Silent());
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer silent = postAndWait(server.url());
    EXPECT_GE(clock.elapsed(), TimeoutMs);
    EXPECT_EQ(silent.state, HttpAnswer::State::Failed);
    EXPECT_EQ(silent.responseCode, QNetworkReply::TimeoutError);
    EXPECT_TRUE(silent.responseInfo.contains("no complete answer")) << silent.responseInfo.toStdString();

    EXPECT_EQ(postAndWait(server.url()).state, HttpAnswer::State::Complete);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HttpUploaderTest, ClosedPortFails)
{
    const HttpAnswer answer = postAndWait(QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::ClosedPort()));
    EXPECT_EQ(answer.state, HttpAnswer::State::Failed);
    EXPECT_EQ(answer.responseCode, QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(AnswerLogText(answer), " 1: " + answer.responseInfo);
}

TEST_F(HttpUploaderTest, UrlsThatCannotBePostedToFail)
{
    for (const char *url : {"", "no url at all", "http://", "ftp://127.0.0.1/upload", "file:///tmp/x",
                            "http://127.0.0.1:99999/"}) {
        const HttpAnswer answer = postAndWait(QString::fromLatin1(url));
        EXPECT_EQ(answer.state, HttpAnswer::State::Failed) << url;
        EXPECT_FALSE(answer.responseInfo.isEmpty()) << url;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A connection that closes before or during the answer fails the post, and the post is not sent
// again behind the caller's back, whether or not the connection was a kept-alive one already used.
TEST_F(HttpUploaderTest, DroppedConnectionFailsThePostAndNeverResendsIt)
{
    for (const auto cut : {HttpTestReply::Cut::BeforeAnswer, HttpTestReply::Cut::MidAnswer}) {
        for (const bool warm : {false, true}) {
            HttpTestServer fresh;
            if (warm)
                fresh.queueReply(HttpTestReply::Status(201));
            fresh.queueReply(HttpTestReply::Cutting(cut));
            fresh.setReply(HttpTestReply::Status(201));
            HttpUploader local{TimeoutMs};
            QList<HttpAnswer> got;
            QObject::connect(&local, &HttpUploader::answered, [&](const HttpAnswer &a) { got.append(a); });
            const int posts = warm ? 2 : 1;
            for (int i = 0; i < posts; ++i) {
                local.post(fresh.url(), "a=" + QByteArray::number(i), TelemetryServerHeaders, i + 7);
                ASSERT_TRUE(WaitFor([&] { return got.size() == i + 1; }));
            }
            RunEventsFor(100);
            const auto label = testing::Message() << "cut " << int(cut) << " warm " << warm;
            ASSERT_EQ(got.size(), posts) << label;
            EXPECT_EQ(got.last().state, HttpAnswer::State::Failed) << label;
            EXPECT_EQ(got.last().tag, quint64(posts + 6)) << label;
            EXPECT_EQ(fresh.requests().size(), posts) << label;
        }
    }
}

TEST_F(HttpUploaderTest, RetryAfterIsReported)
{
    HttpTestReply reply = HttpTestReply::Status(429);
    reply.headers = {{"Retry-After", "120"}};
    server.queueReply(reply);
    EXPECT_EQ(postAndWait(server.url()).retryAfter, "120");
    EXPECT_EQ(postAndWait(server.url()).retryAfter, "");
}

// Slow answers overlap: four posts to a slow server all reach it before the first answer comes
// back, over separate connections, and each answer carries its post's tag.
TEST_F(HttpUploaderTest, PostsRunSideBySide)
{
    constexpr int PatientMs = 5000;
    HttpTestReply slow = HttpTestReply::Status(201);
    slow.delayMs = PatientMs / 5;  // time for a loaded machine to open four connections
    server.setReply(slow);
    HttpUploader patient{PatientMs};
    QList<quint64> tags;
    QList<qsizetype> receivedAtAnswer;  // requests the server had when each answer came back
    QObject::connect(&patient, &HttpUploader::answered, [&](const HttpAnswer &a) {
        EXPECT_EQ(a.status, 201);
        tags.append(a.tag);
        receivedAtAnswer.append(server.requests().size());
    });
    for (quint64 tag = 1; tag <= 4; ++tag)
        patient.post(server.url(), "a=" + QByteArray::number(tag), TelemetryServerHeaders, tag);
    ASSERT_TRUE(WaitFor([&] { return tags.size() == 4; }, 2 * PatientMs));
    EXPECT_EQ(receivedAtAnswer, (QList<qsizetype>{4, 4, 4, 4}));
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (QList<quint64>{1, 2, 3, 4}));
    EXPECT_EQ(server.connectionCount(), 4);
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
