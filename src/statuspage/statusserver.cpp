#include "statuspage/statusserver.h"

#include "statuspage/htmlpage.h"
#include "statuspage/metricstext.h"
#include "statuspage/statusjson.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

enum Route { Page, Json, Metrics, Routes };

struct RouteInfo {
    const char *path;
    const char *contentType;
};

constexpr RouteInfo RouteTable[Routes] = {
    {"/", "text/html; charset=utf-8"},
    {"/status.json", "application/json"},
    {"/metrics", MetricsContentType},
};

QByteArray HeaderValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

StatusServer::StatusServer(StatusSource &source, const StatusPageSettings &settings, const ConnectionLimits &limits,
                           QObject *parent)
    : QAbstractHttpServer(parent), source_(source), settings_(settings), limits_(limits), listener_(new GuardedListener(limits, this))
{
}

QString StatusServer::start()
{
    if (const std::optional<QString> refusal = StatusPageRefusal(settings_))
        return *refusal;
    if (!listener_->listen(settings_.address, settings_.port))
        return QStringLiteral("status page not started: cannot listen on %1 port %2: %3")
            .arg(settings_.address.toString())
            .arg(settings_.port)
            .arg(listener_->errorString());
    bind(listener_);
    return {};
}

quint16 StatusServer::port() const
{
    return listener_->serverPort();
}

QString StatusServer::url() const
{
    const QHostAddress address = listener_->serverAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                                             : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(port());
}

bool StatusServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A client that asks again while it leaves earlier answers unread is dropped, so that its
    // answers cannot pile up in memory.
    if (socket->bytesToWrite() > limits_.maxUnsentBytes) {
        socket->abort();
        return true;
    }
    write(request, socket, answerFor(request));
    const QByteArray connection = HeaderValue(request, "Connection").toLower();
    if (connection == "close" || (listener_->http10(socket) && connection != "keep-alive"))
        socket->disconnectFromHost();
    listener_->answered(socket);
    return true;
}

// Every request is handled above; this is only here because the library asks for it.
void StatusServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    write(request, socket, Answer{404, "text/plain; charset=utf-8", "not found\n", {}});
}

StatusServer::Answer StatusServer::answerFor(const QHttpServerRequest &request)
{
    const auto text = [](int status, const QByteArray &body, QList<std::pair<QByteArray, QByteArray>> headers = {}) {
        return Answer{status, "text/plain; charset=utf-8", body + '\n', std::move(headers)};
    };
    if (request.headers().size() > limits_.maxHeaderLines)
        return text(431, "too many header lines");
    if (request.method() != QHttpServerRequest::Method::Get && request.method() != QHttpServerRequest::Method::Head)
        return text(405, "only GET and HEAD", {{"Allow", "GET, HEAD"}});
    const QString path = request.url().path();
    int route = 0;
    while (route < Routes && path != QLatin1String(RouteTable[route].path))
        ++route;
    if (route == Routes)
        return text(404, "not found");
    if (!authorised(request))
        return text(401, "token needed: Authorization: Bearer <token>, or ?token=<token>",
                    {{"WWW-Authenticate", "Bearer realm=\"tellwick\""}});
    Answer answer{200, RouteTable[route].contentType, rendered(route), {}};
    if (route == Page)
        answer.headers.append({"Content-Security-Policy", StatusPageSecurityPolicy()});
    return answer;
}

bool StatusServer::authorised(const QHttpServerRequest &request) const
{
    if (settings_.token.isEmpty())
        return true;
    const QByteArray authorization = HeaderValue(request, "Authorization");
    if (authorization.size() > 7 && authorization.first(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        return TokensEqual(authorization.mid(7).trimmed(), settings_.token);
    const QUrlQuery query(request.url());
    return query.hasQueryItem(QStringLiteral("token"))
        && TokensEqual(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8(), settings_.token);
}

const QByteArray &StatusServer::rendered(int route)
{
    const std::shared_ptr<const StatusSnapshot> snapshot = source_.snapshot();
    if (snapshot != renderedFrom_) {
        renderedFrom_ = snapshot;
        for (QByteArray &render : renders_)
            render.clear();
    }
    QByteArray &render = renders_[route];
    if (render.isEmpty()) {
        switch (route) {
        case Page: render = StatusPageHtml(*snapshot, TokenQuery(settings_.token)); break;
        case Json: render = StatusJson(*snapshot); break;
        default: render = MetricsText(*snapshot); break;
        }
    }
    return render;
}

// HEAD gets the same head as GET, without the body.
void StatusServer::write(const QHttpServerRequest &request, QTcpSocket *socket, const Answer &answer)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("X-Frame-Options", "DENY");
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeBody(request.method() == QHttpServerRequest::Method::Head ? QByteArray() : answer.body);
}
