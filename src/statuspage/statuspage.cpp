/*
 * Decides from configuration whether and how the status page runs, then owns the page's
 * StationStatus and StatusServer. ChooseStatusPage picks the address, parses it, adds the token
 * and host names, and lets StatusPageRefusal veto the result. start builds both objects, forwards
 * the server's event lines, and discards both if serving fails, so url and startLine then return
 * empty text.
 */
#include "statuspage/statuspage.h"

#include "statuspage/stationstatus.h"
#include "statuspage/statusserver.h"
#include "common/text.h"
#include "timeutil/clock.h"

#include <QRegularExpression>

StatusPageChoice ChooseStatusPage(const QString &confAddress, const QString &confToken, const QString &optionAddress,
                                  const QString &confHosts)
{
    // A non-empty --status-http wins; otherwise the conf.ini address is used.
    const QString address = optionAddress.isEmpty() ? confAddress : optionAddress;
    // A blank address returns no settings and no error: the page is off.
    if (address.trimmed().isEmpty())
        return {};
    StatusAddressRead read = ReadStatusAddress(address);
    if (!read.settings)
        return {std::nullopt, QStringLiteral("status page not started: STATUS_HTTP %1").arg(read.error)};
    read.settings->token = EightBitBytes(confToken.trimmed());
    // Host names are lowercased and split on commas and blanks: "Ham.Local,  box" gives
    // ["ham.local", "box"].
    static const QRegularExpression apart(QStringLiteral("[,\\s]+"));
    read.settings->hostNames = confHosts.toLower().split(apart, Qt::SkipEmptyParts);
    if (const std::optional<QString> refusal = StatusPageRefusal(*read.settings))
        return {std::nullopt, *refusal};
    return {read.settings, {}};
}

StatusPage::StatusPage(const StationView &view, const Unattended &unattended, const Clock &clock, QObject *parent)
    : QObject(parent), view_(view), unattended_(unattended), clock_(clock), started_(clock.now().toUTC())
{
}

StatusPage::~StatusPage() = default;

// Called once the station has started: the view then finds its satellites for the pass search.
QString StatusPage::start(const StatusPageSettings &settings)
{
    // The status object comes first because the server is given a reference to it.
    status_ = std::make_unique<StationStatus>(view_, unattended_, clock_, started_);
    server_ = std::make_unique<StatusServer>(*status_, settings);
    connect(server_.get(), &StatusServer::eventLine, this, &StatusPage::eventLine);
    const QString error = server_->start();
    if (!error.isEmpty()) {
        // The server is reset before the status object it refers to.
        server_.reset();
        status_.reset();
    }
    return error;
}

QString StatusPage::url() const
{
    return server_ ? server_->url() : QString();
}

QString StatusPage::startLine() const
{
    if (!server_)
        return {};
    QString line = QStringLiteral("Status page: ") + server_->urls().join(QStringLiteral(", "));
    // The token hint is added only when the server asks for a token.
    if (server_->asksToken())
        line += QStringLiteral(" (with the token: add ?token=STATUS_TOKEN, or send \"Authorization: Bearer STATUS_TOKEN\")");
    return line;
}
