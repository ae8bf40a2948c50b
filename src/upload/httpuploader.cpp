#include "upload/httpuploader.h"

#include "upload/headerblocks.h"
#include "upload/uploadlogging.h"

#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <optional>


namespace {

const char *const TimedOutProperty = "tellwickTimedOut";
const char *const TagProperty = "tellwickTag";
const char *const BodyProperty = "tellwickBody";
const char *const HeaderBlockProperty = "tellwickHeaderBlock";
const char *const HopsProperty = "tellwickHops";
const char *const MovedProperty = "tellwickMovedForGood";

// A 307 or 308 keeps the method and the body, so the post goes on to the new address; this often.
constexpr int MaxRedirects = 3;

// A request body that can be read once only. When a kept-alive connection drops before the answer,
// the network stack rewinds the body to send it again on its own; a POST must not arrive twice, so
// the rewind fails here and the post ends as failed (ContentReSendError): only the caller's own
// retry sends it again.
class OneShotBody : public QIODevice {
public:
    OneShotBody(const QByteArray &body, QObject *parent) : QIODevice(parent), body_(body)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return body_.size(); }
    bool reset() override { return pos() == 0 && QIODevice::reset(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, body_.size() - pos());
        memcpy(data, body_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray body_;
};

HttpAnswer Failed(int code, const QString &info)
{
    HttpAnswer answer;
    answer.state = HttpAnswer::State::Failed;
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

QNetworkRequest RequestOf(const QUrl &url, const QString &headerBlock, qint64 bodySize)
{
    QNetworkRequest request(url);
    // Read from the one-shot body as it goes out, never from a rewindable copy.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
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

// The connection closed before Content-Length bytes of the answer arrived; the stack may still
// report such an answer as finished without an error. The body has not been read yet, so all of
// it is waiting.
std::optional<QString> TruncationOf(const QNetworkReply &reply)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || reply.bytesAvailable() >= announced.toLongLong())
        return std::nullopt;
    return QStringLiteral("answer cut short: %1 of %2 bytes arrived")
        .arg(reply.bytesAvailable())
        .arg(announced.toLongLong());
}

// A header's name in its usual capitals ("Content-Length", "X-Trace"): Qt 6.7 and later hand every
// name over in small letters, earlier ones as the server wrote it, and the event log reads the same
// on both.
QString HeaderNameText(const QByteArray &name)
{
    QString text = QString::fromLatin1(name).toLower();
    bool wordStart = true;
    for (QChar &c : text) {
        if (wordStart)
            c = c.toUpper();
        wordStart = c == u'-';
    }
    return text;
}

// Qt 6.4 does not tell whether the server answered HTTP/1.0 or HTTP/1.1; HTTP/1.1 it asked for.
QString HeaderTextOf(const QNetworkReply &reply, int status)
{
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    QString statusLine = (http2 ? QStringLiteral("HTTP/2 ") : QStringLiteral("HTTP/1.1 ")) + QString::number(status);
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!reason.isEmpty())
        statusLine += u' ' + reason;
    QStringList lines{statusLine};
    for (const auto &[name, value] : reply.rawHeaderPairs())
        lines.append(HeaderNameText(name) + QStringLiteral(": ") + QString::fromLatin1(value));
    return lines.join(QStringLiteral("\r\n"));
}

// Why a 307 or 308 from `from` to `to` is not followed; empty when it is.
QString RedirectRefusal(const QUrl &from, const QUrl &to, int hops)
{
    if (!to.isValid() || to.host().isEmpty())
        return QStringLiteral("no valid Location");
    const QString scheme = to.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("not an http address");
    if (from.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
        return QStringLiteral("from https to plain http");
    if (hops >= MaxRedirects)
        return QStringLiteral("more than %1 redirects").arg(MaxRedirects);
    return {};
}

HttpAnswer AnswerOf(QNetworkReply &reply, int timeoutMs)
{
    if (reply.property(TimedOutProperty).toBool())
        return Failed(QNetworkReply::TimeoutError,
                      QStringLiteral("no complete answer within %1 ms, request aborted").arg(timeoutMs));
    // Before a 307 or 308 the network stack rewinds the body to post it again itself, which the
    // one-shot body refuses; that answer is whole all the same, and followed here.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() == QNetworkReply::ContentReSendError && status != 307 && status != 308)
        return Failed(reply.error(), QStringLiteral("connection closed before the answer; not sent again on it"));
    if (!IsCompleteAnswer(reply))
        return Failed(reply.error(), reply.errorString());
    if (const auto cut = TruncationOf(reply))
        return Failed(QNetworkReply::RemoteHostClosedError, *cut);
    HttpAnswer answer;
    answer.state = HttpAnswer::State::Complete;
    answer.status = status;
    answer.headers = HeaderTextOf(reply, answer.status);
    answer.retryAfter = QString::fromLatin1(reply.rawHeader("Retry-After")).trimmed();
    answer.reason = AnswerReasonText(reply.read(4 * MaxReasonLength));
    if (reply.hasRawHeader("Location"))
        answer.location = reply.url().resolved(QUrl(QString::fromUtf8(reply.rawHeader("Location")))).toString();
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

void HttpUploader::post(const QString &url, const QByteArray &body, const QString &headerBlock, quint64 tag)
{
    ++unanswered_;
    const QUrl target(url);
    if (auto refusal = RefusalOf(url, target)) {
        refusal->tag = tag;
        answerLater(*refusal);
        return;
    }
    send(target, body, headerBlock, tag, 0, {});
}

void HttpUploader::send(const QUrl &target, const QByteArray &body, const QString &headerBlock, quint64 tag, int hops,
                        const QString &movedForGood)
{
    auto *device = new OneShotBody(body, this);
    QNetworkReply *reply = manager_.post(RequestOf(target, headerBlock, body.size()), device);
    device->setParent(reply);
    reply->setProperty(TagProperty, tag);
    reply->setProperty(BodyProperty, body);
    reply->setProperty(HeaderBlockProperty, headerBlock);
    reply->setProperty(HopsProperty, hops);
    reply->setProperty(MovedProperty, movedForGood);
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
    HttpAnswer answer = AnswerOf(*reply, timeoutMs_);
    answer.tag = reply->property(TagProperty).toULongLong();
    answer.movedForGood = reply->property(MovedProperty).toString();
    if (answer.state == HttpAnswer::State::Complete && (answer.status == 307 || answer.status == 308)) {
        const int hops = reply->property(HopsProperty).toInt();
        answer.notFollowed = RedirectRefusal(reply->url(), QUrl(answer.location), hops);
        if (answer.notFollowed.isEmpty()) {
            qCDebug(lcUpload) << "post" << answer.tag << "redirected with" << answer.status << "to" << answer.location;
            const QString movedForGood = answer.status == 308 ? answer.location : answer.movedForGood;
            send(QUrl(answer.location), reply->property(BodyProperty).toByteArray(),
                 reply->property(HeaderBlockProperty).toString(), answer.tag, hops + 1, movedForGood);
            return;
        }
    }
    --unanswered_;
    if (answer.state == HttpAnswer::State::Failed)
        qCDebug(lcUpload) << "post" << answer.tag << "failed:" << answer.responseCode << answer.responseInfo;
    emit answered(answer);
}
