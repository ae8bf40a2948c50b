#include "statuspage/statusserver.h"

#include "statuspage/htmlpage.h"
#include "statuspage/metricstext.h"
#include "statuspage/statusjson.h"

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

} // namespace

StatusServer::StatusServer(StatusSource &source, const StatusPageSettings &settings, const ConnectionLimits &limits,
                           QObject *parent)
    : QObject(parent), source_(source), settings_(settings), limits_(limits),
      listener_(new GuardedListener(limits, [this](GuardedConnection &connection, const RequestHead &request) {
          handle(connection, request);
      }, this))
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

// HEAD gets the same head as GET, without the body.
void StatusServer::handle(GuardedConnection &connection, const RequestHead &request)
{
    connection.answer(PageAnswerBytes(answerFor(request), request.method == "HEAD", request.closes), request.closes);
}

PageAnswer StatusServer::answerFor(const RequestHead &request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return PageAnswer::Text(405, "only GET and HEAD", {{"Allow", "GET, HEAD"}});
    // The path as sent, undecoded: only the three routes' own spellings lead anywhere.
    const qsizetype queryStart = request.target.indexOf('?');
    const QByteArrayView path = QByteArrayView(request.target).first(queryStart < 0 ? request.target.size() : queryStart);
    const QUrlQuery query(queryStart < 0 ? QString() : QString::fromLatin1(request.target.mid(queryStart + 1)));
    int route = 0;
    while (route < Routes && path != RouteTable[route].path)
        ++route;
    if (route == Routes)
        return PageAnswer::Text(404, "not found");
    if (!authorised(request, query))
        return PageAnswer::Text(401, "token needed: Authorization: Bearer <token>, or ?token=<token>",
                                {{"WWW-Authenticate", "Bearer realm=\"tellwick\""}});
    PageAnswer answer{200, RouteTable[route].contentType, rendered(route), {}};
    if (route == Page)
        answer.headers.append({"Content-Security-Policy", StatusPageSecurityPolicy()});
    return answer;
}

bool StatusServer::authorised(const RequestHead &request, const QUrlQuery &query) const
{
    if (settings_.token.isEmpty())
        return true;
    const QByteArray authorization = request.field("Authorization");
    if (authorization.size() > 7 && authorization.first(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        return TokensEqual(authorization.mid(7).trimmed(), settings_.token);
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
