/*
 * Serves the status page's three routes over HTTP or HTTPS. A GuardedListener hands each request
 * head to handle, which asks answerFor for a PageAnswer and writes it back. answerFor runs refusal
 * first: with a token it checks the token and slows addresses that keep guessing, and without one
 * it checks the Host header. Only after that are the method and path matched against RouteTable.
 * Bodies come from rendered, which keeps one render per route until the source hands out a
 * different snapshot. start must succeed before port, url and urls mean anything, and it starts
 * the timer whose timeouts close each window of wrong-token counts.
 */
#include "statuspage/statusserver.h"

#include "statuspage/htmlpage.h"
#include "statuspage/metricstext.h"
#include "statuspage/statusjson.h"
#include "statuspage/statustls.h"

#include <QNetworkInterface>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Routes doubles as the number of real routes: it sizes RouteTable and marks "no route matched" in
// answerFor. The order must match renders_ and the switch in rendered.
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

// An address as it stands in a URL or a Host header: IPv6 in brackets.
QString HostText(const QHostAddress &address)
{
    // The brackets keep an IPv6 address's colons apart from the port, e.g. ::1 becomes [::1], so
    // urlOf and hostAllowed build and compare the same form.
    return address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']' : address.toString();
}

} // namespace

StatusServer::StatusServer(StatusSource &source, const StatusPageSettings &settings, const ConnectionLimits &limits,
                           QObject *parent)
    : QObject(parent), source_(source), settings_(settings), limits_(limits),
      listener_(new GuardedListener(limits, [this](GuardedConnection &connection, const RequestHead &request) {
          // The lambda captures this, which is also the listener's Qt parent.
          handle(connection, request);
      }, this)),
      guesses_(limits.wrongTokensAllowed)
{
    // The timer repeats, and each timeout ends one counting window; start runs it only when a
    // token is set.
    connect(&guessWindow_, &QTimer::timeout, this, &StatusServer::endGuessWindow);
}

QString StatusServer::start()
{
    // Settings are refused before any file is read or port opened.
    if (const std::optional<QString> refusal = StatusPageRefusal(settings_))
        return *refusal;
    // One TLS file set without the other still goes to ReadStatusTls, which names the missing one
    // in its error.
    if (!settings_.tlsCertificateFile.isEmpty() || !settings_.tlsKeyFile.isEmpty()) {
        const StatusTlsRead tls = ReadStatusTls(settings_.tlsCertificateFile, settings_.tlsKeyFile);
        if (!tls.configuration)
            return tls.error;
        listener_->serveTls(*tls.configuration);
    }
    // With port 0 the system picks a free port, and port() then reports the one it chose.
    if (!listener_->listen(settings_.address, settings_.port))
        return QStringLiteral("status page not started: cannot listen on %1 port %2: %3")
            .arg(settings_.address.toString())
            .arg(settings_.port)
            .arg(listener_->errorString());
    // Without a token no wrong tokens are counted, so the window timer stays stopped.
    if (!settings_.token.isEmpty())
        guessWindow_.start(limits_.wrongTokenWindowMs);
    return {};
}

quint16 StatusServer::port() const
{
    return listener_->serverPort();
}

QString StatusServer::url() const
{
    return urlOf(listener_->serverAddress());
}

QString StatusServer::urlOf(const QHostAddress &address) const
{
    return QStringLiteral("%1://%2:%3/").arg(QLatin1String(listener_->servesTls() ? "https" : "http"), HostText(address)).arg(port());
}

QStringList StatusServer::urls() const
{
    const QHostAddress listening = listener_->serverAddress();
    // A specific address is reached only at itself; only the three wildcard addresses expand to
    // this host's interface addresses.
    if (listening != QHostAddress::AnyIPv4 && listening != QHostAddress::Any && listening != QHostAddress::AnyIPv6)
        return {url()};
    QStringList urls, loopback;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (listening == QHostAddress::AnyIPv4 && address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (address.isLinkLocal())
            continue;
        const QString url = urlOf(address);
        (address.isLoopback() ? loopback : urls).append(url);
    }
    return urls + loopback;
}

// HEAD gets the same head as GET, without the body.
void StatusServer::handle(GuardedConnection &connection, const RequestHead &request)
{
    // The full answer is built first, so the head of a HEAD answer carries the same status and
    // headers as GET; request.closes goes both into the bytes and to the connection.
    connection.answer(PageAnswerBytes(answerFor(connection, request), request.method == "HEAD", request.closes),
                      request.closes);
}

PageAnswer StatusServer::answerFor(GuardedConnection &connection, const RequestHead &request)
{
    // The path as sent, undecoded: only the three routes' own spellings lead anywhere.
    const qsizetype queryStart = request.target.indexOf('?');
    // The path is everything before the first '?', or the whole target when there is none:
    // '/metrics?token=x' gives path '/metrics' and the query 'token=x'.
    const QByteArrayView path = QByteArrayView(request.target).first(queryStart < 0 ? request.target.size() : queryStart);
    // The query is kept percent-encoded here; refusal decodes the token item itself.
    const QUrlQuery query(queryStart < 0 ? QString() : QString::fromLatin1(request.target.mid(queryStart + 1)));
    // Because refusal comes first, a POST to /nowhere without the token gets 401, not 405 or 404.
    if (std::optional<PageAnswer> refused = refusal(connection.peer(), request, query))
        return *refused;
    if (request.method != "GET" && request.method != "HEAD")
        return PageAnswer::Text(405, "only GET and HEAD", {{"Allow", "GET, HEAD"}});
    int route = 0;
    // Paths are compared byte for byte, so '/status.json/' or '/%6Detrics' end in 404.
    while (route < Routes && path != RouteTable[route].path)
        ++route;
    if (route == Routes)
        return PageAnswer::Text(404, "not found");
    connection.served();
    // Between two snapshots, every client gets the same cached render.
    PageAnswer answer{200, RouteTable[route].contentType, rendered(route), {}};
    if (route == Page)
        answer.headers.append({"Content-Security-Policy", StatusPageSecurityPolicy()});
    return answer;
}

// Whom the page does not answer: a request without the token (an address that keeps sending
// wrong ones is slowed), and without a token a Host that is not this machine's.
std::optional<PageAnswer> StatusServer::refusal(const QHostAddress &peer, const RequestHead &request, const QUrlQuery &query)
{
    if (settings_.token.isEmpty()) {
        if (!hostAllowed(request.field("Host")))
            return PageAnswer::Text(421, "this page answers only to its own host names (STATUS_HOSTS adds more)");
        return std::nullopt;
    }
    // A slowed address is answered 429 before its token is read, so even the right token is
    // refused until the window ends.
    if (guesses_.slowed(peer)) {
        // The window's timer may run a little late: the wait named stays within a window.
        const int window = (limits_.wrongTokenWindowMs + 999) / 1000;
        // Both values round up to whole seconds: a 60000 ms window with 1200 ms left gives 60 and
        // 2. An overdue timer reports 0 (or -1 when stopped), which rounds to 0 and is clamped up
        // to 1.
        const int seconds = std::clamp((guessWindow_.remainingTime() + 999) / 1000, 1, window);
        return PageAnswer::Text(429, "too many wrong tokens; try again later", {{"Retry-After", QByteArray::number(seconds)}});
    }
    const QByteArray authorization = request.field("Authorization");
    std::optional<QByteArray> given;
    // An Authorization header of the Bearer form, with at least one byte after "Bearer ", is taken
    // before any ?token=. A header with another scheme is ignored, and the query is tried instead.
    if (authorization.size() > 7 && authorization.first(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        given = authorization.mid(7).trimmed();
    else if (query.hasQueryItem(QStringLiteral("token")))
        given = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8();
    if (given && TokensEqual(*given, settings_.token))
        return std::nullopt;
    // Only a request that offered a token counts as a guess; a request with no token gets 401
    // without adding to the failures.
    if (given)
        guesses_.failed(peer);
    return PageAnswer::Text(401, "token needed: Authorization: Bearer <token>, or ?token=<token>",
                            {{"WWW-Authenticate", "Bearer realm=\"tellwick\""}});
}

// A Host is the listening address, a loopback name, or a name of STATUS_HOSTS, with or without
// a port. A request without Host (HTTP/1.0) cannot come from a browser and is answered.
bool StatusServer::hostAllowed(const QByteArray &host) const
{
    if (host.isEmpty())
        return true;
    // The port is cut off at the last colon only when that colon comes after any ']': '[::1]:8080'
    // gives '[::1]', a bare '[::1]' is kept whole, and 'LocalHost:80' gives 'localhost'.
    const qsizetype colon = host.lastIndexOf(':');
    const QString name = QString::fromLatin1(colon > host.lastIndexOf(']') ? host.first(colon) : host).toLower();
    const QString listening = HostText(listener_->serverAddress());
    static const QStringList loopback = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("[::1]")};
    // name is already in lower case, so it must equal the listening text or a loopback name
    // exactly, while hostNames entries match in any case.
    return name == listening || loopback.contains(name) || settings_.hostNames.contains(name, Qt::CaseInsensitive);
}

void StatusServer::endGuessWindow()
{
    // endWindow clears the counts whether or not it returns a line, so slowed addresses are
    // answered again from the next window on. An empty line means nothing failed.
    const QString line = guesses_.endWindow();
    if (!line.isEmpty())
        emit eventLine(line);
}

const QByteArray &StatusServer::rendered(int route)
{
    const std::shared_ptr<const StatusSnapshot> snapshot = source_.snapshot();
    // Snapshots are compared by pointer: the source hands out the same object until the station
    // changes, so a new pointer means the renders are stale.
    if (snapshot != renderedFrom_) {
        renderedFrom_ = snapshot;
        // All three renders are dropped together, so no route serves text from an older snapshot
        // than another.
        for (QByteArray &render : renders_)
            render.clear();
    }
    QByteArray &render = renders_[route];
    if (render.isEmpty()) {
        switch (route) {
        case Page: render = StatusPageHtml(*snapshot, TokenQuery(settings_.token)); break;
        case Json: render = StatusJson(*snapshot); break;
        // default stands for Metrics; answerFor calls this only with a matched route.
        default: render = MetricsText(*snapshot); break;
        }
    }
    return render;
}
