// The status server on real sockets: routes, methods, the token, the limits on clients and HTTPS.
#include "selfsigned.h"
#include "snapshots.h"
#include "waitfor.h"

#include "statuspage/statusserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>

namespace {

// Hands the server the same snapshot on every call until set replaces it.
class FixedSource : public StatusSource {
public:
    std::shared_ptr<const StatusSnapshot> snapshot() override { return snapshot_; }
    // A new shared snapshot replaces the old one; anyone who holds the previous pointer keeps it
    // alive and unchanged.
    void set(const StatusSnapshot &s) { snapshot_ = std::make_shared<const StatusSnapshot>(s); }

private:
    // The default snapshot is the one whose figures the tests expect, such as 17 frames received.
    std::shared_ptr<const StatusSnapshot> snapshot_ = std::make_shared<const StatusSnapshot>(SnapshotWithText("N0CALL"));
};

struct Answer {
    // Also stays 0 when next() times out before a whole answer arrived.
    int status = 0; // 0: no answer
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool closed = false; // the server closed the connection
};

// A token for tests that only need one.
const QByteArray Token = "s3cret-0123456789";

// A client on one connection that reads answers by their Content-Length. `from`: the loopback
// address it connects from, so that tests can play clients on several machines. With `trusted`
// certificates it speaks TLS to "localhost" and trusts those alone.
class Client {
public:
    explicit Client(quint16 port, const QString &from = {}, const QList<QSslCertificate> &trusted = {})
    {
        // Binding before connecting picks the source address, so the server sees that loopback
        // address as the peer.
        if (!from.isEmpty())
            socket.bind(QHostAddress(from));
        if (trusted.isEmpty()) {
            socket.connectToHost(QHostAddress::LocalHost, port);
        } else {
            // Adds the trusted certificates to the socket's CA list and connects by IP while
            // checking the certificate against the name "localhost".
            QSslConfiguration configuration = socket.sslConfiguration();
            configuration.setCaCertificates(trusted);
            socket.setSslConfiguration(configuration);
            socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("localhost"));
        }
        // A refused client may be closed again before it is seen connected.
        WaitFor([this, tls = !trusted.isEmpty()] {
            // With TLS, being connected is not enough: the wait lasts until the handshake has
            // finished.
            return (socket.state() == QAbstractSocket::ConnectedState && (!tls || socket.isEncrypted()))
                || socket.state() == QAbstractSocket::UnconnectedState;
        });
    }

    // Writes one request and reads one answer; a HEAD answer carries a Content-Length but no body,
    // so its length is not waited for.
    Answer ask(const QByteArray &request, int timeoutMs = 5000)
    {
        socket.write(request);
        return next(request.startsWith("HEAD "), timeoutMs);
    }

    // Reads one answer out of received, which keeps bytes across calls, so answers that arrived
    // together are handed out one per call.
    Answer next(bool head = false, int timeoutMs = 5000)
    {
        Answer answer;
        WaitFor([&] {
            received += socket.readAll();
            // Recomputed on each poll, so an answer that arrived just before the close is still
            // read whole, with closed set.
            answer.closed = socket.state() != QAbstractSocket::ConnectedState;
            const qsizetype end = received.indexOf("\r\n\r\n");
            // Without a whole head, keep waiting, unless the server has closed and nothing more
            // can come.
            if (end < 0)
                return answer.closed;
            // Lines split on "\n" keep their trailing "\r"; trimmed() removes it from the values,
            // and the status line, first, is left out of the headers.
            const QList<QByteArray> lines = received.left(end).split('\n');
            answer.headers.clear();
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                answer.headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
            }
            // A HEAD answer reads no body even though it may announce a Content-Length.
            const qsizetype length = head ? 0 : answer.headers.value("content-length").toLongLong();
            // Waits until the whole body has arrived, not just the head.
            if (received.size() < end + 4 + length)
                return answer.closed;
            // The status is the second word of the first line: "HTTP/1.1 200 OK" gives 200.
            answer.status = lines.first().split(' ').value(1).toInt();
            answer.body = received.mid(end + 4, length);
            // Removes exactly this answer, so a later call starts at the next one on the
            // connection.
            received.remove(0, end + 4 + length);
            return true;
        }, timeoutMs);
        return answer;
    }

    // The same socket class serves both plain and TLS clients, so tests can read its state alike.
    QSslSocket socket; // plain unless asked to encrypt
    QByteArray received;
};

// Builds a request with a Host and no Connection header, so HTTP/1.1 keeps the connection open;
// each extra header must end in CRLF.
QByteArray Get(const QByteArray &target, const QByteArray &extraHeaders = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extraHeaders + "\r\n";
}

class StatusServerTest : public ::testing::Test {
protected:
    // By default: loopback, port 0 so the system picks a free port, and no token.
    void start(const StatusPageSettings &settings = {QHostAddress(QHostAddress::LocalHost), 0, {}},
               const ConnectionLimits &limits = {})
    {
        server = std::make_unique<StatusServer>(source, settings, limits);
        // start() returns an empty string when listening and the reason otherwise.
        ASSERT_EQ(server->start(), QString());
    }

    FixedSource source;
    std::unique_ptr<StatusServer> server;
};

TEST_F(StatusServerTest, ServesThePageTheJsonAndTheMetricsOnOneConnection)
{
    start();
    // All three requests below share this one connection.
    Client client(server->port());
    const Answer page = client.ask(Get("/"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers.value("content-type"), "text/html; charset=utf-8");
    // The policy begins from allowing nothing.
    EXPECT_TRUE(page.headers.value("content-security-policy").contains("default-src 'none'"));
    EXPECT_EQ(page.headers.value("cache-control"), "no-store");
    EXPECT_TRUE(page.body.contains("<h1>Tellwick N0CALL</h1>"));
    const Answer json = client.ask(Get("/status.json"));
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.headers.value("content-type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(json.body)["counters"]["received"].toInt(), 17);
    const Answer metrics = client.ask(Get("/metrics"));
    EXPECT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.headers.value("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_TRUE(metrics.body.contains("\ntellwick_frames_received_total 17\n"));
    // After three answers the connection is still open.
    EXPECT_FALSE(metrics.closed);
}

TEST_F(StatusServerTest, ClosesAfterTheAnswerWhenTheClientAsksSo)
{
    start();
    // HTTP/1.0 closes by default, even with a long query, unless it asks for keep-alive; HTTP/1.1
    // stays open unless it asks to close.
    const QList<std::pair<QByteArray, bool>> cases = {
        {"GET /metrics HTTP/1.0\r\n\r\n", true},
        {"GET /metrics?" + QByteArray(300, 'x') + " HTTP/1.0\r\n\r\n", true},
        {"GET /metrics HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
        {Get("/metrics", "Connection: close\r\n"), true},
        {Get("/metrics"), false},
    };
    for (const auto &[request, closes] : cases) {
        Client client(server->port());
        EXPECT_EQ(client.ask(request).status, 200);
        const auto closed = [&] { return client.socket.state() == QAbstractSocket::UnconnectedState; };
        // A close comes however loaded the machine; a kept connection is watched for a while.
        EXPECT_EQ(closes ? WaitFor(closed) : WaitFor(closed, 300), closes) << request.left(40).toStdString();
    }
}

TEST_F(StatusServerTest, HeadGivesTheHeadOfGetWithoutItsBody)
{
    start();
    Client client(server->port());
    for (const QByteArray &path : {QByteArray("/"), QByteArray("/status.json"), QByteArray("/metrics")}) {
        const Answer get = client.ask(Get(path));
        const Answer head = client.ask("HEAD " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        EXPECT_EQ(head.status, 200);
        // Identical headers, Content-Length included, so HEAD announces the length a GET would
        // send.
        EXPECT_EQ(head.headers, get.headers) << path.toStdString();
        // No body followed the head: the next answer on the connection starts clean.
        EXPECT_EQ(client.ask(Get("/metrics")).status, 200);
    }
}

TEST_F(StatusServerTest, AnswersBadRequestsWithTheirStatusAndStaysUp)
{
    start();
    struct Case {
        QByteArray request;
        int status;
    };
    // Other methods get 405 with the allowed ones listed; traversal paths, raw or percent-encoded,
    // and near-miss names get 404; an over-long header line or too many headers get 431, and an
    // over-long body 413.
    const QList<Case> cases = {
        {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"PUT /status.json HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n", 405},
        {"DELETE /metrics HTTP/1.1\r\nHost: localhost\r\n\r\n", 405},
        {"OPTIONS / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405},
        {"TRACE / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405},
        {Get("/../../etc/passwd"), 404},
        {Get("/%2e%2e/%2e%2e/etc/passwd"), 404},
        {Get("/..%2f..%2fetc%2fpasswd"), 404},
        {Get("//etc/passwd"), 404},
        {Get("/status.json.bak"), 404},
        {Get("/", "X-Long: " + QByteArray(20000, 'a') + "\r\n"), 431},
        {Get("/", [] {
             QByteArray many;
             for (int i = 0; i < 100; ++i)
                 many += "X-" + QByteArray::number(i) + ": y\r\n";
             return many;
         }()),
         431},
        {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100000, 'x'), 413},
    };
    for (const Case &c : cases) {
        Client client(server->port());
        const Answer answer = client.ask(c.request);
        EXPECT_EQ(answer.status, c.status) << c.request.left(60).toStdString();
        if (c.status == 405) {
            EXPECT_EQ(answer.headers.value("allow"), "GET, HEAD");
        }
        // After these the server closes instead of reading on.
        if (c.status == 413 || c.status == 431) {
            EXPECT_EQ(answer.headers.value("connection"), "close");
        }
    }
    // A request with binary bytes must close its own connection without bringing the server down.
    Client garbage(server->port());
    // The length is given because the string holds a NUL, where a QByteArray built from a C string
    // would stop.
    garbage.socket.write(QByteArray("\x00\x01\xff garbage \r\n\r\n", 16));
    EXPECT_TRUE(WaitFor([&] { return garbage.socket.state() != QAbstractSocket::ConnectedState; }));
    // A fresh client is still served afterwards.
    EXPECT_EQ(Client(server->port()).ask(Get("/status.json")).status, 200);
}

TEST_F(StatusServerTest, WithATokenEveryRequestMustCarryIt)
{
    // The token holds "+", "/" and "=", so a query must percent-encode it while a Bearer header
    // carries it as is.
    start({QHostAddress(QHostAddress::LocalHost), 0, "s3cret+/=0123456789"});
    // Prefixes of the token, a token one character short, and a Basic credential are all refused;
    // the header's name and its scheme are matched without regard to case.
    const QList<std::pair<QByteArray, int>> cases = {
        {Get("/"), 401},
        {Get("/status.json?token=wrong"), 401},
        {Get("/metrics?token=s3cret"), 401},
        {Get("/metrics", "Authorization: Bearer s3cret+/=012345678\r\n"), 401},
        {Get("/metrics", "Authorization: Basic czNjcmV0Kw==\r\n"), 401},
        {Get("/?token=s3cret%2B%2F%3D0123456789"), 200},
        {Get("/status.json?token=s3cret%2B%2F%3D0123456789"), 200},
        {Get("/metrics", "Authorization: Bearer s3cret+/=0123456789\r\n"), 200},
        {Get("/metrics", "authorization: bearer s3cret+/=0123456789\r\n"), 200},
    };
    for (const auto &[request, status] : cases) {
        const Answer answer = Client(server->port()).ask(request);
        EXPECT_EQ(answer.status, status) << request.toStdString();
        if (status == 401) {
            EXPECT_EQ(answer.headers.value("www-authenticate"), "Bearer realm=\"tellwick\"");
        }
    }
    const Answer page = Client(server->port()).ask(Get("/?token=s3cret%2B%2F%3D0123456789"));
    // Links on the page carry the token in its encoded form, so following them stays authorized.
    EXPECT_TRUE(page.body.contains("href=\"/status.json?token=s3cret%2B%2F%3D0123456789\""));
}

TEST_F(StatusServerTest, RefusesToServeBeyondLoopbackWithoutAToken)
{
    // Listening on a wildcard address without a token is refused, and the error names the setting
    // needed.
    for (const char *address : {"0.0.0.0", "::"}) {
        StatusServer refused(source, {QHostAddress(QString::fromLatin1(address)), 0, {}});
        const QString error = refused.start();
        EXPECT_TRUE(error.contains(QStringLiteral("STATUS_TOKEN"))) << error.toStdString();
        // A server that did not start reports port 0.
        EXPECT_EQ(refused.port(), 0);
    }
    StatusServer withToken(source, {QHostAddress(QHostAddress::AnyIPv4), 0, Token});
    EXPECT_EQ(withToken.start(), QString());
    // With a token, a wildcard address is allowed; the client reaches it over loopback.
    EXPECT_EQ(Client(withToken.port()).ask(Get("/status.json", "Authorization: Bearer " + Token + "\r\n")).status, 200);
}

TEST_F(StatusServerTest, ASlowClientGetsATimeoutWhileOthersAreServed)
{
    ConnectionLimits limits;
    limits.requestTimeoutMs = 400;
    limits.idleTimeoutMs = 400;
    start({QHostAddress(QHostAddress::LocalHost), 0, {}}, limits);
    // One client sends half a request, another sends nothing, and a third asks in full.
    Client slow(server->port());
    slow.socket.write("GET / HTTP/1.1\r\nHost: sta");
    Client silent(server->port());
    QElapsedTimer timer;
    timer.start();
    Client quick(server->port());
    EXPECT_EQ(quick.ask(Get("/status.json")).status, 200);
    // The quick one was served while the slow one still waited for its deadline.
    EXPECT_EQ(slow.socket.state(), QAbstractSocket::ConnectedState);
    // Nothing has been sent to the slow client yet.
    EXPECT_EQ(slow.socket.bytesAvailable(), 0);
    // The 408 comes unasked, once the request deadline passes.
    const Answer timedOut = slow.next();
    EXPECT_EQ(timedOut.status, 408);
    // Not before its deadline (less the moments between its connection and the timer's start).
    EXPECT_GE(timer.elapsed(), limits.requestTimeoutMs - 100);
    EXPECT_TRUE(WaitFor([&] { return slow.socket.state() == QAbstractSocket::UnconnectedState; }));
    // The silent client is closed with no answer at all.
    EXPECT_TRUE(WaitFor([&] { return silent.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(silent.socket.readAll().isEmpty());
    // Both dropped connections are forgotten, so the count returns to zero.
    EXPECT_TRUE(WaitFor([&] { return server->clients() == 0; }));
}

TEST_F(StatusServerTest, BoundsTheNumberOfClients)
{
    ConnectionLimits limits;
    // Three clients at most; the fourth is turned away.
    limits.maxClients = 3;
    start({QHostAddress(QHostAddress::LocalHost), 0, {}}, limits);
    std::vector<std::unique_ptr<Client>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<Client>(server->port()));
        ASSERT_EQ(kept.back()->ask(Get("/metrics")).status, 200);
    }
    // The refused client sends nothing: its 503 arrives unasked.
    const Answer refused = Client(server->port()).next();
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(server->clients(), 3);
    // Destroying the client closes its connection, and the server's count drops to 2.
    kept.pop_back();
    ASSERT_TRUE(WaitFor([&] { return server->clients() == 2; }));
    EXPECT_EQ(Client(server->port()).ask(Get("/metrics")).status, 200);
}

TEST_F(StatusServerTest, DropsAClientThatAsksAgainWithoutReadingItsAnswers)
{
    // 4000 frames, each with 64 and 32 characters of text, make each JSON answer big enough to
    // pass 64 KiB of unsent bytes after a few requests.
    StatusSnapshot big = SnapshotWithText(QStringLiteral("N0CALL"));
    for (int i = 0; i < 4000; ++i)
        big.frames.append(FrameSummary{big.generated, 256, QStringLiteral("N0CALL-11"), QStringLiteral("CQ"), QString(64, u'A'), QString(32, u'A')});
    source.set(big);
    ConnectionLimits limits;
    limits.maxUnsentBytes = 64 * 1024;
    start({QHostAddress(QHostAddress::LocalHost), 0, {}}, limits);
    Client reader(server->port());
    QTcpSocket greedy;
    greedy.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(WaitFor([&] { return greedy.state() == QAbstractSocket::ConnectedState; }));
    greedy.setReadBufferSize(1); // Qt reads no further: the kernel's buffers fill up, then the server's
    // Keeps sending requests every 10 ms until the server has dropped the client that never reads,
    // leaving the reader alone, within 20 s.
    ASSERT_TRUE(WaitFor([&] {
        greedy.write(Get("/status.json"));
        RunEventsFor(10);
        return server->clients() == 1;
    }, 20000));
    // The reading client is still served.
    EXPECT_EQ(reader.ask(Get("/status.json")).status, 200);
}

TEST_F(StatusServerTest, WithATokenNothingElseIsToldWithoutIt)
{
    start({QHostAddress(QHostAddress::LocalHost), 0, Token});
    const QByteArray bearer = "Authorization: Bearer " + Token + "\r\n";
    // Without the token, an unknown path, a foreign method and a body get 401, so nothing about
    // routes or methods is told; a header too long to read still gets 431; with the token, the
    // Host is not checked.
    const QList<std::pair<QByteArray, int>> cases = {
        {Get("/nothing"), 401},
        {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\n\r\nabc", 401},
        {"DELETE /nothing HTTP/1.1\r\nHost: localhost\r\n\r\n", 401},
        {Get("/", "X-Long: " + QByteArray(20000, 'a') + "\r\n"), 431},
        {Get("/nothing", bearer), 404},
        {"POST / HTTP/1.1\r\nHost: localhost\r\n" + bearer + "Content-Length: 3\r\n\r\nabc", 405},
        {Get("/metrics", bearer + "Host: attacker.example\r\n"), 200},
    };
    for (const auto &[request, status] : cases)
        EXPECT_EQ(Client(server->port()).ask(request).status, status) << request.left(60).toStdString();
}

TEST_F(StatusServerTest, WithoutATokenOnlyThisMachinesHostNamesAreAnswered)
{
    StatusPageSettings settings{QHostAddress(QHostAddress::LocalHost), 0, {}};
    // Adds a host name besides loopback's own names and addresses.
    settings.hostNames = {QStringLiteral("station.lan")};
    start(settings);
    const QByteArray port = QByteArray::number(server->port());
    // Names are matched without regard to case and with or without the port; a look-alike with an
    // extra domain or another loopback address gets 421.
    const QList<std::pair<QByteArray, int>> cases = {
        {"attacker.example", 421},
        {"attacker.example:" + port, 421},
        {"localhost.attacker.example", 421},
        {"127.0.0.2", 421},
        {"localhost", 200},
        {"localhost:" + port, 200},
        {"LOCALHOST", 200},
        {"127.0.0.1:" + port, 200},
        {"[::1]:" + port, 200},
        {"station.lan", 200},
        {"Station.LAN:" + port, 200},
    };
    for (const auto &[host, status] : cases) {
        const QByteArray request = "GET /status.json HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
        EXPECT_EQ(Client(server->port()).ask(request).status, status) << host.toStdString();
    }
    // HTTP/1.0 without a Host cannot come from a browser.
    EXPECT_EQ(Client(server->port()).ask("GET /metrics HTTP/1.0\r\n\r\n").status, 200);
}

TEST_F(StatusServerTest, WrongTokensAreSlowedAndToldOncePerWindow)
{
    ConnectionLimits limits;
    // Three wrong tokens from one address are allowed within a 4 s window.
    limits.wrongTokensAllowed = 3;
    limits.wrongTokenWindowMs = 4000;
    start({QHostAddress(QHostAddress::LocalHost), 0, Token}, limits);
    QStringList lines;
    // Collects the server's event lines, which report wrong tokens.
    QObject::connect(server.get(), &StatusServer::eventLine, [&](const QString &line) { lines.append(line); });
    const QByteArray right = "Authorization: Bearer " + Token + "\r\n";
    const auto ask = [&](const QByteArray &headers, const QString &from = {}) {
        return Client(server->port(), from).ask(Get("/metrics", headers));
    };
    // Requests without any token are not guesses.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ask({}).status, 401);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask("Authorization: Bearer guess" + QByteArray::number(i) + "\r\n").status, 401);
    EXPECT_EQ(ask("Authorization: Bearer guess-3\r\n", QStringLiteral("127.0.0.2")).status, 401);
    const Answer slowed = ask("Authorization: Bearer guess-4\r\n");
    EXPECT_EQ(slowed.status, 429);
    const int retryAfter = slowed.headers.value("retry-after").toInt();
    EXPECT_GE(retryAfter, 1);
    EXPECT_LE(retryAfter, limits.wrongTokenWindowMs / 1000);
    EXPECT_EQ(ask(right).status, 429); // the right one too, until the window ends
    // Another address is not held back.
    EXPECT_EQ(ask(right, QStringLiteral("127.0.0.2")).status, 200);
    // Nothing is reported until the window ends.
    ASSERT_TRUE(lines.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !lines.isEmpty(); }, 2 * limits.wrongTokenWindowMs));
    EXPECT_EQ(lines, QStringList{QStringLiteral(
                  "Status page: 4 wrong tokens in the last minute, from 127.0.0.1 (3), 127.0.0.2 (1)")});
    // After the window the right token is accepted again.
    EXPECT_EQ(ask(right).status, 200);
    // A window without wrong tokens says nothing.
    RunEventsFor(limits.wrongTokenWindowMs + 500);
    // Still the one line.
    EXPECT_EQ(lines.size(), 1);
}

// Sockets that connect and never finish a request, from many addresses or from one, while fresh
// clients ask: the fresh ones are served long before any of those sockets times out.
TEST_F(StatusServerTest, SlowSocketsDoNotShutOutAFreshClient)
{
    ConnectionLimits limits;
    // Eight clients in all, three per address.
    limits.maxClients = 8;
    limits.maxPerAddress = 3;
    limits.requestTimeoutMs = 60000; // only making room can serve the fresh clients
    start({QHostAddress(QHostAddress::LocalHost), 0, {}}, limits);
    std::vector<std::unique_ptr<Client>> slow;
    // Opens count clients from the given addresses, each sending half a request and nothing more.
    const auto crowd = [&](int count, const std::function<QString(int)> &from) {
        for (int i = 0; i < count; ++i) {
            slow.push_back(std::make_unique<Client>(server->port(), from(i)));
            slow.back()->socket.write("GET / HTTP/1.1\r\nHost: loc");
        }
        // Each has been taken in, or answered and closed.
        WaitFor([&] { return server->clients() == limits.maxClients; });
        RunEventsFor(100);
    };
    // Forty sockets from twenty addresses, two each, stay under the per-address bound but far
    // above the clients' bound.
    crowd(40, [](int i) { return QStringLiteral("127.0.0.%1").arg(2 + i % 20); });
    // A fresh client, from an address seen before or a new one, must still get 200 while every
    // slot is held.
    for (const QString &from : {QString(), QStringLiteral("127.0.0.100")})
        EXPECT_EQ(Client(server->port(), from).ask(Get("/status.json")).status, 200) << from.toStdString();

    // Forty sockets from one address, past the per-address bound.
    crowd(40, [](int) { return QStringLiteral("127.0.0.50"); });
    for (const QString &from : {QString(), QStringLiteral("127.0.0.101")})
        EXPECT_EQ(Client(server->port(), from).ask(Get("/status.json")).status, 200) << from.toStdString();
}

// Past the clients' bound, and past an address's, the 503 is read by the client, whatever it sent
// before it read: the close does not turn into a reset that loses the answer.
TEST_F(StatusServerTest, RefusedClientsReadTheirAnswer)
{
    ConnectionLimits limits;
    // Three clients at most, one per address.
    limits.maxClients = 3;
    limits.maxPerAddress = 1;
    start({QHostAddress(QHostAddress::LocalHost), 0, {}}, limits);
    std::vector<std::unique_ptr<Client>> kept;
    for (const QString &from : {QString(), QStringLiteral("127.0.0.2")}) {
        kept.push_back(std::make_unique<Client>(server->port(), from));
        ASSERT_EQ(kept.back()->ask(Get("/metrics")).status, 200);
    }
    // The third slot goes to a client that sends nothing.
    Client silent(server->port(), QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(WaitFor([&] { return server->clients() == 3; }));
    // Ten refused clients each send a 4000-byte header before reading, and each must still receive
    // the whole 503 with its body.
    const auto expectRefused = [&](const QString &from) {
        for (int i = 0; i < 10; ++i) {
            Client refused(server->port(), from);
            const Answer answer = refused.ask(Get("/metrics", "X-Filler: " + QByteArray(4000, 'x') + "\r\n"));
            EXPECT_EQ(answer.status, 503) << from.toStdString() << " " << i;
            EXPECT_EQ(answer.body, "too many clients\n");
        }
    };
    expectRefused(QStringLiteral("127.0.0.3")); // its address holds all it may
    // The silent client is still open and served.
    ASSERT_EQ(silent.ask(Get("/metrics")).status, 200);
    expectRefused(QStringLiteral("127.0.0.4")); // every open connection is a served client's
    // Refusals did not take slots.
    EXPECT_EQ(server->clients(), 3);
}

class StatusServerTlsTest : public StatusServerTest {
protected:
    void SetUp() override
    {
        // Without the openssl command or TLS support in Qt the tests are skipped, not failed.
        if (!CanMakeSelfSigned())
            GTEST_SKIP() << "needs the openssl command (scripts/install-deps.sh) and Qt's TLS support";
        ASSERT_TRUE(dir.isValid());
        // A fresh certificate and key in the temporary directory; the optional is empty if they
        // could not be made.
        files = MakeSelfSigned(dir.path());
        ASSERT_TRUE(files);
    }

    StatusPageSettings tlsSettings() const
    {
        // Loopback with the token, and the generated certificate and key files.
        StatusPageSettings settings{QHostAddress(QHostAddress::LocalHost), 0, Token};
        settings.tlsCertificateFile = files->certificateFile;
        settings.tlsKeyFile = files->keyFile;
        return settings;
    }

    QTemporaryDir dir;
    std::optional<SelfSigned> files;
};

// Over TLS a client that trusts the configured certificate gets the page, the token still asked
// for; a client speaking plain HTTP, or nothing, is closed without an answer.
TEST_F(StatusServerTlsTest, ServesHttpsWithTheConfiguredCertificateAndNothingInClear)
{
    ConnectionLimits limits;
    // A short deadline so the silent client below is closed quickly.
    limits.requestTimeoutMs = 500;
    start(tlsSettings(), limits);
    EXPECT_TRUE(server->url().startsWith(QStringLiteral("https://127.0.0.1:"))) << server->url().toStdString();

    // This client trusts only the generated certificate.
    Client tls(server->port(), {}, {files->certificate});
    ASSERT_TRUE(tls.socket.isEncrypted()) << tls.socket.errorString().toStdString();
    EXPECT_EQ(tls.socket.peerCertificate(), files->certificate);
    // TLS does not replace the token.
    EXPECT_EQ(tls.ask(Get("/metrics")).status, 401);
    const Answer metrics = tls.ask(Get("/metrics", "Authorization: Bearer " + Token + "\r\n"));
    EXPECT_EQ(metrics.status, 200);
    EXPECT_TRUE(metrics.body.contains("tellwick_frames_received_total 17\n"));

    Client plain(server->port());
    const Answer refused = plain.ask(Get("/metrics", "Authorization: Bearer " + Token + "\r\n"));
    // Status 0: no answer came.
    EXPECT_EQ(refused.status, 0);
    EXPECT_TRUE(refused.closed);
    // Not even part of an HTTP answer arrived in clear.
    EXPECT_FALSE(plain.received.contains("HTTP/1.1")) << plain.received.toStdString();

    // A handshake never begun is held to the request deadline like a request never finished.
    Client silent(server->port());
    EXPECT_TRUE(WaitFor([&] { return silent.socket.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(StatusServerTlsTest, DoesNotStartWithoutItsCertificateAndKey)
{
    struct Case {
        QString certificate, key;
        QString error; // a part of it
    };
    // A path in the temporary directory that is never created.
    const QString missing = dir.filePath(QStringLiteral("missing.pem"));
    // A certificate without a key, a key without a certificate, either file missing, and each file
    // given in the other's place.
    const QList<Case> cases = {
        {files->certificateFile, {}, QStringLiteral("STATUS_TLS_CERT is set without STATUS_TLS_KEY")},
        {{}, files->keyFile, QStringLiteral("STATUS_TLS_KEY is set without STATUS_TLS_CERT")},
        {missing, files->keyFile, QStringLiteral("not read: ") + missing},
        {files->certificateFile, missing, QStringLiteral("not read: ") + missing},
        {files->keyFile, files->keyFile, QStringLiteral("STATUS_TLS_CERT %1 holds no PEM certificate").arg(files->keyFile)},
        {files->certificateFile, files->certificateFile, QStringLiteral("STATUS_TLS_KEY %1 holds no PEM private key").arg(files->certificateFile)},
    };
    for (const Case &c : cases) {
        StatusPageSettings settings = tlsSettings();
        settings.tlsCertificateFile = c.certificate;
        settings.tlsKeyFile = c.key;
        StatusServer refused(source, settings);
        const QString error = refused.start();
        // Every error starts with the same prefix and names its cause.
        EXPECT_TRUE(error.startsWith(QStringLiteral("status page not started: ")) && error.contains(c.error))
            << error.toStdString() << " / " << c.error.toStdString();
        // A server that did not start reports port 0.
        EXPECT_EQ(refused.port(), 0);
    }
}

} // namespace
