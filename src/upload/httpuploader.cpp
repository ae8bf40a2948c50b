#include "upload/httpuploader.h"

#include "upload/headerblocks.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {

const char *const TimedOutProperty = "tellwickTimedOut";

HttpAnswer Failed(int code, const QString &info)
{
    HttpAnswer answer;
    answer.state = HttpAnswer::Failed;
    answer.responseCode = code;
    answer.responseInfo = info;
    return answer;
}

// Why a URL cannot be posted to, if it cannot.
std::optional<HttpAnswer> RefusalOf(const QString &text, const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return Failed(QNetworkReply::ProtocolUnknownError, QStringLiteral("invalid URL \"%1\"").arg(text));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Failed(QNetworkReply::ProtocolUnknownError,
                      QStringLiteral("unsupported URL scheme \"%1\"").arg(url.scheme()));
    return std::nullopt;
}

QNetworkRequest RequestOf(const QUrl &url, const QString &headerBlock)
{
    QNetworkRequest request(url);
    // A redirect is the server's answer; the body is not sent on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : ParseHeaderBlock(headerBlock))
        request.setRawHeader(name, value);
    return request;
}

// Qt reports HTTP error statuses as reply errors too (400 as a protocol error, 404 as a content
// error); only transport and proxy errors mean that the answer did not arrive whole.
bool IsCompleteAnswer(const QNetworkReply &reply)
{
    const int error = reply.error();
    const bool transportError = error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !transportError;
}

QString HeaderTextOf(const QNetworkReply &reply, int status)
{
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    QString statusLine = (http2 ? QStringLiteral("HTTP/2 ") : QStringLiteral("HTTP/1.1 ")) + QString::number(status);
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!reason.isEmpty())
        statusLine += u' ' + reason;
    QStringList lines{statusLine};
    for (const auto &[name, value] : reply.rawHeaderPairs())
        lines.append(QString::fromLatin1(name + ": " + value));
    return lines.join(QStringLiteral("\r\n"));
}

HttpAnswer AnswerOf(const QNetworkReply &reply, int timeoutMs)
{
    if (reply.property(TimedOutProperty).toBool())
        return Failed(QNetworkReply::TimeoutError,
                      QStringLiteral("no complete answer within %1 ms, request aborted").arg(timeoutMs));
    if (!IsCompleteAnswer(reply))
        return Failed(reply.error(), reply.errorString());
    HttpAnswer answer;
    answer.state = HttpAnswer::Complete;
    answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.headers = HeaderTextOf(reply, answer.status);
    return answer;
}

} // namespace

HttpUploader::HttpUploader(int timeoutMs, QObject *parent)
    : QObject(parent), timeoutMs_(timeoutMs)
{
    connect(&manager_, &QNetworkAccessManager::finished, this, &HttpUploader::onFinished);
}

HttpUploader::~HttpUploader()
{
    // Replies aborted while the manager goes down must not reach a half-destroyed uploader.
    manager_.disconnect(this);
}

void HttpUploader::post(const QString &url, const QByteArray &body, const QString &headerBlock)
{
    ++unanswered_;
    const QUrl target(url);
    if (const auto refusal = RefusalOf(url, target)) {
        answerLater(*refusal);
        return;
    }
    QNetworkReply *reply = manager_.post(RequestOf(target, headerBlock), body);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer); // a coarse timer may fire a little early
    connect(deadline, &QTimer::timeout, reply, [reply] {
        reply->setProperty(TimedOutProperty, true);
        reply->abort();
    });
    deadline->start(timeoutMs_);
}

bool HttpUploader::busy() const
{
    return unanswered_ > 0;
}

void HttpUploader::answerLater(const HttpAnswer &answer)
{
    QTimer::singleShot(0, this, [this, answer] {
        --unanswered_;
        emit answered(answer);
    });
}

void HttpUploader::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    --unanswered_;
    emit answered(AnswerOf(*reply, timeoutMs_));
}
