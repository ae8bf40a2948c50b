/*
 * Fetches one element-set file with a single GET and gathers the body as it arrives. start() sends
 * the request and connects the reply's readyRead, redirected and finished signals to readBody,
 * followRedirect and complete. complete() and abort() share done_, so only the first ending emits
 * finished. abort() also disconnects and discards the reply and clears any body gathered so far.
 */
#include "tle/elementsetdownload.h"

#include "tle/tlelog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int MaxRedirects = 5;

} // namespace

ElementSetDownload::ElementSetDownload(QNetworkAccessManager &network, const QUrl &url, QObject *parent)
    : QObject(parent), network_(network), url_(url)
{
}

void ElementSetDownload::start()
{
    QNetworkRequest request(url_);
    // Each redirect is looked at: a plain-http target could hand out anything.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tellwick/" TELLWICK_VERSION));
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &ElementSetDownload::readBody);
    connect(reply_, &QNetworkReply::redirected, this, &ElementSetDownload::followRedirect);
    connect(reply_, &QNetworkReply::finished, this, &ElementSetDownload::complete);
    qCDebug(lcTle) << "GET" << url_.toDisplayString();
}

void ElementSetDownload::readBody()
{
    // Each chunk is appended as it arrives; going past MaxBytes aborts, and the reason shows the
    // limit in whole megabytes, 16 for the 16 MiB limit.
    body_ += reply_->readAll();
    if (body_.size() > MaxBytes)
        abort(QStringLiteral("answer larger than %1 MB").arg(MaxBytes / (1024 * 1024)));
}

void ElementSetDownload::followRedirect(const QUrl &target)
{
    if (target.scheme() == QLatin1String("https")) {
        qCDebug(lcTle) << "redirected to" << target.toDisplayString();
        // Under the user-verified redirect policy the reply waits until redirectAllowed is
        // emitted, so only an https target is let through.
        emit reply_->redirectAllowed();
        return;
    }
    abort(QStringLiteral("redirected to %1, which is not https").arg(target.toDisplayString()));
}

void ElementSetDownload::complete()
{
    // Keeps a second finished from following an earlier ending.
    if (done_)
        return;
    // An HTTP status is preferred as the reason, for example "HTTP status 404"; without one the
    // reply's own error text is used.
    if (reply_->error() != QNetworkReply::NoError) {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        abort(status.isValid() ? QStringLiteral("HTTP status %1").arg(status.toInt()) : reply_->errorString());
        return;
    }
    // Reads what arrived after the last readyRead; this may still pass the limit and abort, which
    // is why done_ is checked again.
    readBody();
    if (done_)
        return;
    done_ = true;
    reply_->deleteLater();
    emit finished(body_, QString());
}

// The first failure is the one reported; aborting the reply makes it finish, which is ignored then.
void ElementSetDownload::abort(const QString &why)
{
    if (done_)
        return;
    done_ = true;
    body_.clear();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    emit finished(QByteArray(), why);
}
