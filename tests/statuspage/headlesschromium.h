#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

#include <optional>

// Debian's chromium, headless with a fresh profile and no network of its own, driven over the
// DevTools protocol: it opens a page, evaluates expressions in it and takes screenshots. The
// calls wait for their answer by running the event loop (tests only).
class HeadlessChromium {
public:
    static QString Program() { return QStringLiteral("/usr/bin/chromium"); }
    static bool Available();

    HeadlessChromium();
    ~HeadlessChromium();

    // Starts the browser on `url`; an error text when it did not come up.
    QString open(const QString &url, int width = 1000, int height = 1400);
    // The value of a JavaScript expression in the page (returned by value), or nothing on an error.
    std::optional<QJsonValue> evaluate(const QString &expression);
    // A PNG of the whole page.
    QByteArray screenshot();

private:
    std::optional<QJsonObject> call(const QString &method, const QJsonObject &params, bool inPage = true);

    QTemporaryDir profile_;
    QProcess process_;
    QWebSocket socket_;
    QString session_;
    int nextId_ = 1;
    QList<QJsonObject> messages_;
};
