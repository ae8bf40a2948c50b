#include "upload/reportendpoints.h"

#include "upload/headerblocks.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

struct TeamEndpoint {
    QStringList noradIds;
    const char *scheme;
    const char *host; // empty: not known, only an override gives the URL
    const char *pathAndQuery;
    const QString *headerBlock;
    const char *waitText;
};

const std::array<TeamEndpoint, 3> &TeamEndpoints()
{
    static const std::array<TeamEndpoint, 3> table{{
        {{QStringLiteral("43666")}, "https", "", "/receiver.php?", &TeamKeepAliveHeaders, "waiting BSUSAT"},
        {{QStringLiteral("39446"), QStringLiteral("43880")}, "http", "", "/uwe/report_frame.php?",
         &TeamKeepAliveHeaders, "waiting UWE"},
        {{QStringLiteral("39136"), QStringLiteral("41619"), QStringLiteral("39135")}, "http",
         "fachgebiet.rft.tu-berlin.de", "/ham/telemetry/send?", &TeamFormHeaders, "waiting BEESAT"},
    }};
    return table;
}

const TeamEndpoint *TeamEndpointOf(const QString &noradId)
{
    const auto &table = TeamEndpoints();
    const auto it = std::find_if(table.cbegin(), table.cend(),
                                 [&noradId](const TeamEndpoint &e) { return e.noradIds.contains(noradId); });
    return it == table.cend() ? nullptr : &*it;
}

QString UrlWithHost(const TeamEndpoint &team, const QString &host)
{
    return QString::fromLatin1(team.scheme) + QStringLiteral("://") + host + QString::fromLatin1(team.pathAndQuery);
}

QString DefaultUrl(const TeamEndpoint &team)
{
    return *team.host ? UrlWithHost(team, QString::fromLatin1(team.host)) : QString();
}

} // namespace

std::optional<ReportEndpoint> ReportEndpointFor(const QString &noradId, const ReportUrlOverrides &overrides)
{
    const TeamEndpoint *team = TeamEndpointOf(noradId);
    const QString url = overrides.value(noradId, team ? DefaultUrl(*team) : QString());
    if (url.isEmpty())
        return std::nullopt;
    if (!team)
        return ReportEndpoint{url, TeamKeepAliveHeaders, QStringLiteral("waiting ") + noradId};
    return ReportEndpoint{url, *team->headerBlock, QString::fromLatin1(team->waitText)};
}

bool ReportUrlMissing(const QString &noradId, const ReportUrlOverrides &overrides)
{
    const TeamEndpoint *team = TeamEndpointOf(noradId);
    return team && !*team->host && !overrides.contains(noradId);
}

QString ReportUrlMissingLogText(const QString &noradId)
{
    const TeamEndpoint *team = TeamEndpointOf(noradId);
    QString text = QStringLiteral("no report endpoint for NORAD %1: set REPORT_URL_%1 in conf.ini").arg(noradId);
    if (team)
        text += QStringLiteral(" (for example %1)").arg(UrlWithHost(*team, QStringLiteral("HOST")));
    return text;
}
