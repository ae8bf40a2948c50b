/*
 * Drives a headless chromium over its DevTools WebSocket. open() starts the browser with a
 * temporary profile and a debugging port of 0, reads the endpoint from standard error and
 * connects. It then polls for a page target and attaches to it in flat mode to get a session id.
 * evaluate() and screenshot() go through call(), which needs that session. call() sends a JSON
 * command with a new id and runs the event loop until the matching reply arrives. The
 * constructor's handler collects incoming messages into messages_, which is where call() looks for
 * that reply.
 */
#include "headlesschromium.h"

#include "waitfor.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Startup steps wait up to 30 seconds, and each protocol call up to 15 seconds.
constexpr int StartMs = 30000;
constexpr int CallMs = 15000;

} // namespace

bool HeadlessChromium::Available()
{
    return QFileInfo(Program()).isExecutable();
}

HeadlessChromium::HeadlessChromium()
{
    // Text that is not a JSON object becomes an empty object, which has no id and is dropped by
    // call() along with events.
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString &message) {
        messages_.append(QJsonDocument::fromJson(message.toUtf8()).object());
    });
}

// The test is over: bounded waits are fine here. The browser's helper processes may still write
// into the profile for a moment after it ended.
HeadlessChromium::~HeadlessChromium()
{
    if (socket_.state() == QAbstractSocket::ConnectedState)
        call(QStringLiteral("Browser.close"), {}, false);
    socket_.close();
    // Waits up to 5 seconds for the browser to exit, then kills it and waits up to 5 seconds more.
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // WaitFor retries the removal until it succeeds or 5 seconds pass.
    WaitFor([this] { return profile_.remove(); }, 5000);
}

QString HeadlessChromium::open(const QString &url, int width, int height)
{
    // Keeps standard error apart from standard output, so only the error channel is searched for
    // the endpoint line.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(Program(), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                               QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                               QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                               QStringLiteral("--disable-sync"), QStringLiteral("--hide-scrollbars"),
                               QStringLiteral("--user-data-dir=") + profile_.path(),
                               QStringLiteral("--remote-debugging-port=0"),
                               QStringLiteral("--window-size=%1,%2").arg(width).arg(height), url});
    // It names its DevTools endpoint on standard error.
    static const QRegularExpression endpoint(QStringLiteral("DevTools listening on (ws://\\S+)"));
    QByteArray errors;
    QString browserUrl;
    // Standard error is accumulated across polls; the wait ends early if the browser exits first.
    WaitFor([&] {
        errors += process_.readAllStandardError();
        const QRegularExpressionMatch match = endpoint.match(QString::fromUtf8(errors));
        browserUrl = match.hasMatch() ? match.captured(1) : QString();
        return !browserUrl.isEmpty() || process_.state() == QProcess::NotRunning;
    }, StartMs);
    if (browserUrl.isEmpty())
        return QStringLiteral("chromium did not start: ") + QString::fromUtf8(errors.right(2000));
    socket_.open(QUrl(browserUrl));
    if (!WaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, StartMs))
        return QStringLiteral("no DevTools connection: ") + socket_.errorString();
    QString target;
    // Polls until a page target appears. If several pages are listed, the last one wins.
    WaitFor([&] {
        const std::optional<QJsonObject> targets = call(QStringLiteral("Target.getTargets"), {}, false);
        for (const QJsonValue &t : targets ? (*targets)[QStringLiteral("targetInfos")].toArray() : QJsonArray())
            if (t[QStringLiteral("type")] == QLatin1String("page"))
                target = t[QStringLiteral("targetId")].toString();
        return !target.isEmpty();
    }, StartMs);
    // Flat mode gives a sessionId that call() adds to page commands. With no target found, the
    // attach fails and the empty session yields the error text.
    const std::optional<QJsonObject> attached = call(QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}}, false);
    session_ = attached ? (*attached)[QStringLiteral("sessionId")].toString() : QString();
    return session_.isEmpty() ? QStringLiteral("no page to attach to") : QString();
}

std::optional<QJsonValue> HeadlessChromium::evaluate(const QString &expression)
{
    // returnByValue asks for the result as JSON rather than as a remote object handle.
    const std::optional<QJsonObject> result = call(QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}});
    // An expression that throws reports exceptionDetails and so gives nothing, like a failed call.
    if (!result || result->contains(QStringLiteral("exceptionDetails")))
        return std::nullopt;
    // A result with no "value" field, as for undefined, comes back as an undefined QJsonValue
    // rather than as nothing.
    return (*result)[QStringLiteral("result")][QStringLiteral("value")];
}

QByteArray HeadlessChromium::screenshot()
{
    const std::optional<QJsonObject> result = call(QStringLiteral("Page.captureScreenshot"),
        {{QStringLiteral("format"), QStringLiteral("png")}, {QStringLiteral("captureBeyondViewport"), true}});
    // The PNG comes base64-encoded in "data". A failed call gives an empty array, which fails the
    // callers' PNG signature check.
    return result ? QByteArray::fromBase64((*result)[QStringLiteral("data")].toString().toLatin1()) : QByteArray();
}

std::optional<QJsonObject> HeadlessChromium::call(const QString &method, const QJsonObject &params, bool inPage)
{
    // Ids start at 1 and grow with each call, so each reply can be matched to the one command that
    // is waiting.
    const int id = nextId_++;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    // Only page commands carry the session; browser-level commands such as Target.* go without it.
    if (inPage)
        message.insert(QStringLiteral("sessionId"), session_);
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    std::optional<QJsonObject> answer;
    WaitFor([&] {
        for (qsizetype i = 0; i < messages_.size(); ++i) {
            // The matching reply is taken out of the list. An error reply ends the wait but leaves
            // the answer empty, so the caller gets nothing.
            if (messages_[i][QStringLiteral("id")].toInt() == id) {
                const QJsonObject m = messages_.takeAt(i);
                if (!m.contains(QStringLiteral("error")))
                    answer = m[QStringLiteral("result")].toObject();
                return true;
            }
        }
        // Events carry no id and are dropped on each poll, while replies to other ids stay queued.
        messages_.removeIf([](const QJsonObject &m) { return !m.contains(QStringLiteral("id")); }); // events
        // A closed socket ends the wait at once instead of running out the full 15 seconds.
        return socket_.state() != QAbstractSocket::ConnectedState;
    }, CallMs);
    return answer;
}
