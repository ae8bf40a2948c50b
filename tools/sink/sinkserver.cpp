/*
 * Runs a local HTTP endpoint that checks telemetry upload posts and logs each request. accept
 * numbers every incoming connection and gives it a request reader that lives as long as the
 * socket's readyRead handler. Each batch of bytes is fed to the reader, and serve answers every
 * complete request in turn. judge picks the status, body and any redirect target. report then
 * prints one line to standard output and, when an output path is set, appends one JSON record.
 * Only the connection counter is shared across connections; all else is per request.
 */
#include "sinkserver.h"

#include "timeutil/clock.h"
#include "formcheck.h"
#include "upload/requestbody.h"
#include "timeutil/timestamps.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTextStream>

#include <memory>

namespace {

// Copies the decoded form into a JSON object; a key that occurs twice keeps the value inserted
// last.
QJsonObject JsonOf(const FormFields &fields)
{
    QJsonObject object;
    for (const auto &[key, value] : fields)
        object.insert(key, value);
    return object;
}

// Builds the console summary of an accepted post: the noradID and source pairs in form order, then
// the frame's length at two characters per byte, so a 64-character frame reads "32 bytes".
QString SummaryOf(const FormFields &fields)
{
    QString frame;
    QStringList parts;
    for (const auto &[key, value] : fields) {
        if (key == QLatin1String("noradID") || key == QLatin1String("source"))
            parts.append(key + u'=' + value);
        else if (key == QLatin1String("frame"))
            frame = QString::number(value.size() / 2) + QStringLiteral(" bytes");
    }
    // The frame text always comes last, even when it is empty.
    return (parts + QStringList{frame}).join(u' ');
}

} // namespace

SinkServer::SinkServer(const SinkOptions &options, QObject *parent)
    : QObject(parent), options_(options)
{
    // Every new-connection signal drains the whole pending queue in accept.
    connect(&server_, &QTcpServer::newConnection, this, &SinkServer::accept);
}

bool SinkServer::listen()
{
    // With port 0, the system picks a free port; port() then reports the one chosen.
    return server_.listen(options_.bind, options_.port);
}

QString SinkServer::errorString() const
{
    return server_.errorString();
}

quint16 SinkServer::port() const
{
    return server_.serverPort();
}

void SinkServer::accept()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        // Numbers start at 1 and are kept per connection, so the log can group pipelined or
        // keep-alive requests.
        const int connection = ++connections_;
        // The reader is shared into the lambda, so partial requests survive between readyRead
        // calls and are freed along with the connection.
        auto reader = std::make_shared<HttpRequestReader>();
        // The socket deletes itself once the peer or serve disconnects it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection, reader] {
            reader->append(socket->readAll());
            serve(socket, connection, *reader);
        });
    }
}

void SinkServer::serve(QTcpSocket *socket, int connection, HttpRequestReader &reader)
{
    // Answers every complete request buffered so far, in arrival order; an incomplete tail waits
    // for more bytes.
    while (const auto request = reader.next()) {
        const Verdict verdict = judge(*request);
        // A body that starts with "{" is one of judge's JSON answers (the 404 or the field
        // problems); every other body, including the empty one of an accepted post, is sent as
        // plain text.
        HttpHeaders headers{{"Content-Type", verdict.problem.startsWith(u'{') ? "application/json" : "text/plain; charset=utf-8"}};
        if (!verdict.location.isEmpty())
            headers.append({"Location", verdict.location});
        socket->write(HttpResponseBytes(verdict.status, verdict.problem.toUtf8(), headers));
        // Logging comes after the write, so a failing log file never holds back the answer.
        report(*request, connection, verdict);
        if (!request->keepAlive())
            socket->disconnectFromHost();
    }
    // A malformed request gets a 400 naming the reader's error, and the connection is closed
    // because the stream can no longer be split into requests.
    if (reader.failed()) {
        socket->write(HttpResponseBytes(400, reader.error().toUtf8() + '\n', {{"Connection", "close"}}));
        socket->disconnectFromHost();
    }
}

SinkServer::Verdict SinkServer::judge(const HttpRequest &request) const
{
    // The query string is ignored when matching the path, but it is carried over into a redirect.
    const qsizetype queryAt = request.target.indexOf('?');
    const QByteArray path = queryAt < 0 ? request.target : request.target.left(queryAt);
    if (path != options_.path) {
        // With the default path "/api/telemetry/", the target "/api/telemetry?x=1" is moved to
        // "/api/telemetry/?x=1".
        if (path + '/' == options_.path)
            return {options_.movedStatus, QString(), options_.path + (queryAt < 0 ? QByteArray() : request.target.mid(queryAt))};
        return {404, QStringLiteral(R"({"detail":"Not found."})"), {}};
    }
    // The checks run in order (path, method, content type, then fields), and the first failure
    // decides the answer.
    if (request.method != "POST")
        return {405, QStringLiteral("only POST is accepted"), {}};
    // Only the start of the header is compared, so a trailing "; charset=..." is still accepted.
    if (!request.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
        return {400, QStringLiteral("Content-Type must be application/x-www-form-urlencoded"), {}};
    const QJsonObject problems = UploadFormProblems(DecodeForm(request.body), options_.satellites);
    // No problems means the post is taken, and the answer carries the configured status with an
    // empty body.
    if (problems.isEmpty())
        return {options_.acceptStatus, QString(), {}};
    return {400, QString::fromUtf8(QJsonDocument(problems).toJson(QJsonDocument::Compact)), {}};
}

void SinkServer::report(const HttpRequest &request, int connection, const Verdict &verdict) const
{
    // One timestamp serves both the console line and the file record.
    const QString received = IsoTimestampOf(TimestampText(SystemClock()));
    const FormFields fields = DecodeForm(request.body);
    // A redirect is logged with its target, an accepted post with its summary, and any refusal
    // with its body.
    const QString outcome = !verdict.location.isEmpty() ? QStringLiteral("moved to ") + QString::fromLatin1(verdict.location)
                            : verdict.problem.isEmpty() ? SummaryOf(fields)
                                                        : verdict.problem;
    QTextStream(stdout) << received << " #" << connection << ' ' << request.method << ' ' << request.target
                        << " -> " << verdict.status << ' ' << outcome << Qt::endl;
    // Without an output path, only the console line is written.
    if (options_.outPath.isEmpty())
        return;
    QJsonObject record{{"received", received},
                       {"connection", connection},
                       {"method", QString::fromLatin1(request.method)},
                       {"path", QString::fromLatin1(request.target)},
                       {"status", verdict.status},
                       {"fields", JsonOf(fields)}};
    // Redirects and accepted posts have an empty problem, so they carry no "error" member.
    if (!verdict.problem.isEmpty())
        record.insert("error", verdict.problem);
    // The file is opened and closed again for each request, so every record is on disk once its
    // request is answered.
    QFile out(options_.outPath);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    else
        QTextStream(stderr) << "cannot append to " << options_.outPath << ": " << out.errorString() << Qt::endl;
}
