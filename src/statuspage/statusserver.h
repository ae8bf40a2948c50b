#pragma once

#include "statuspage/connectionguard.h"
#include "statuspage/pageanswer.h"
#include "statuspage/statussettings.h"
#include "statuspage/statussnapshot.h"

#include <QByteArray>
#include <QObject>

class QUrlQuery;

#include <memory>

// Where the page's data comes from. The same snapshot object is handed out until the station
// changed, so what was rendered from it can be served again.
class StatusSource {
public:
    virtual ~StatusSource() = default;
    virtual std::shared_ptr<const StatusSnapshot> snapshot() = 0;
};

// The read-only HTTP face: "/" (the page), "/status.json" and "/metrics", GET and HEAD only.
// With a token every request must carry it, as "Authorization: Bearer <token>" or "?token=".
// Each answer is rendered once per snapshot however many clients ask.
class StatusServer : public QObject {
    Q_OBJECT

public:
    StatusServer(StatusSource &source, const StatusPageSettings &settings, const ConnectionLimits &limits = {},
                 QObject *parent = nullptr);

    // Starts listening; an error text when it must not (see StatusPageRefusal) or cannot.
    QString start();
    quint16 port() const;
    // "http://address:port/", for the operator.
    QString url() const;
    int clients() const { return listener_->clients(); }

private:
    void handle(GuardedConnection &connection, const RequestHead &request);
    PageAnswer answerFor(const RequestHead &request);
    bool authorised(const RequestHead &request, const QUrlQuery &query) const;
    const QByteArray &rendered(int route);

    StatusSource &source_;
    StatusPageSettings settings_;
    ConnectionLimits limits_;
    GuardedListener *listener_;
    std::shared_ptr<const StatusSnapshot> renderedFrom_;
    QByteArray renders_[3]; // page, JSON, metrics; empty until asked for
};
