#pragma once

#include "statuspage/connectionguard.h"
#include "statuspage/pageanswer.h"
#include "statuspage/statussettings.h"
#include "statuspage/statussnapshot.h"
#include "statuspage/tokenguesses.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QUrlQuery;

#include <memory>

// Where the page's data comes from. The same snapshot object is handed out until the station
// changed, so what was rendered from it can be served again.
class StatusSource {
public:
    virtual ~StatusSource() = default;
    virtual std::shared_ptr<const StatusSnapshot> snapshot() = 0;
};

// The read-only HTTP face: "/" (the page), "/status.json" and "/metrics", GET and HEAD only, over
// TLS when a certificate and key are set.
// With a token every request must carry it, as "Authorization: Bearer <token>" or "?token=", and
// it is checked first: without it a stranger learns nothing (not which paths or methods exist).
// Without a token only the Host names of this machine are answered, so that a web page elsewhere
// cannot read the station through a name that leads here (DNS rebinding).
// Each answer is rendered once per snapshot however many clients ask.
class StatusServer : public QObject {
    Q_OBJECT

public:
    StatusServer(StatusSource &source, const StatusPageSettings &settings, const ConnectionLimits &limits = {},
                 QObject *parent = nullptr);

    // Starts listening; an error text when it must not (see StatusPageRefusal) or cannot.
    QString start();
    quint16 port() const;
    // "http://address:port/" ("https://" with TLS), for the operator.
    QString url() const;
    // The addresses a browser can open it at: for 0.0.0.0 or :: this host's, loopback last.
    QStringList urls() const;
    bool asksToken() const { return !settings_.token.isEmpty(); }
    int clients() const { return listener_->clients(); }

signals:
    // A line for the event log: the wrong tokens of the last minute.
    void eventLine(const QString &text);

private:
    void handle(GuardedConnection &connection, const RequestHead &request);
    PageAnswer answerFor(GuardedConnection &connection, const RequestHead &request);
    std::optional<PageAnswer> refusal(const QHostAddress &peer, const RequestHead &request, const QUrlQuery &query);
    bool hostAllowed(const QByteArray &host) const;
    QString urlOf(const QHostAddress &address) const;
    void endGuessWindow();
    const QByteArray &rendered(int route);

    StatusSource &source_;
    StatusPageSettings settings_;
    ConnectionLimits limits_;
    GuardedListener *listener_;
    TokenGuesses guesses_;
    QTimer guessWindow_;
    std::shared_ptr<const StatusSnapshot> renderedFrom_;
    QByteArray renders_[3]; // page, JSON, metrics; empty until asked for
};
