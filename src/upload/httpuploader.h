#pragma once

#include "upload/httpanswer.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;
class QUrl;

// Posts request bodies over one network manager, so connections to a server are kept alive and
// reused, several posts at a time. Every post ends in exactly one answered() signal carrying the
// post's tag, emitted after post() has returned: a URL that cannot be posted to, a request without
// a complete answer in time and an answer cut short end as failed. A post is sent once: a dropped
// connection fails it rather than sending it again behind the caller's back. A 307 or 308 is
// followed with the same body, at most 3 times and never from https to plain http; other redirects
// are answers like any other. The answer after a followed 308 names where the post moved for good.
class HttpUploader : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 30000;

    explicit HttpUploader(int timeoutMs = DefaultTimeoutMs, QObject *parent = nullptr);
    ~HttpUploader() override;

    // POSTs `body` to `url` with the "Name: value" lines of `headerBlock` as request headers.
    void post(const QString &url, const QByteArray &body, const QString &headerBlock, quint64 tag = 0);
    // True while a post has not been answered yet.
    bool busy() const;

signals:
    void answered(const HttpAnswer &answer);

private:
    void send(const QUrl &target, const QByteArray &body, const QString &headerBlock, quint64 tag, int hops,
              const QString &movedForGood);
    void answerLater(const HttpAnswer &answer);
    void onFinished(QNetworkReply *reply);

    QNetworkAccessManager manager_;
    int timeoutMs_;
    int unanswered_ = 0;
};
