#pragma once

#include "upload/httpanswer.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;

// Posts request bodies over one network manager, so connections to a server are kept alive and
// reused. Every post ends in exactly one answered() signal, emitted after post() has returned:
// a URL that cannot be posted to and a request without a complete answer in time end as failed.
class HttpUploader : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 30000;

    explicit HttpUploader(int timeoutMs = DefaultTimeoutMs, QObject *parent = nullptr);
    ~HttpUploader() override;

    // POSTs `body` to `url` with the "Name: value" lines of `headerBlock` as request headers.
    void post(const QString &url, const QByteArray &body, const QString &headerBlock);
    // True while a post has not been answered yet.
    bool busy() const;

signals:
    void answered(const HttpAnswer &answer);

private:
    void answerLater(const HttpAnswer &answer);
    void onFinished(QNetworkReply *reply);

    QNetworkAccessManager manager_;
    int timeoutMs_;
    int unanswered_ = 0;
};
