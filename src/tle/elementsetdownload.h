#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One GET of an element-set file. Certificates are verified; a redirect is followed only to an
// https address; an answer larger than any element-set file is cut off. Ends with exactly one
// `finished`, also when aborted.
class ElementSetDownload : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

    ElementSetDownload(QNetworkAccessManager &network, const QUrl &url, QObject *parent = nullptr);

    QUrl url() const { return url_; }
    void start();
    // Ends the transfer with `why` as its error.
    void abort(const QString &why);

signals:
    // `error` is empty when `body` is the whole answer of a successful request.
    void finished(const QByteArray &body, const QString &error);

private:
    void readBody();
    void followRedirect(const QUrl &target);
    void complete();

    QNetworkAccessManager &network_;
    QUrl url_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool done_ = false;
};
