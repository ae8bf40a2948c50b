/*
 * Judges the station's health from one HealthFacts snapshot, which HealthFactsOf copies out of a
 * StationView. HealthOf runs the checks in a fixed order (KISS link, upload endpoints, backlog,
 * devices, element-set age), each adding problems or warnings with short texts, then stably sorts
 * them heaviest first. StationHealth::text, HealthLevelName and HealthColour turn the result into
 * what is displayed.
 */
#include "station/health.h"

#include "station/stationview.h"
#include "tle/refreshschedule.h"

#include <QUrl>

#include <algorithm>

namespace {

// Off means no retry at all; a known delay is given in seconds; otherwise a retry is under way.
QString KissNextTry(const HealthFacts &f)
{
    if (!f.keepConnected)
        return QStringLiteral("not tried again while \"TCP client\" is off");
    if (f.kissNextTrySeconds)
        return QStringLiteral("next try in %1 s").arg(*f.kissNextTrySeconds);
    return QStringLiteral("trying again");
}

std::optional<HealthProblem> KissProblem(const HealthFacts &f)
{
    // Connected gives nothing, resolving or connecting a warning, closed while "TCP client" is off
    // a warning; closed while on, peer closing and error fall through to a problem.
    switch (f.kissState) {
    case KissState::Connected:
        return std::nullopt;
    case KissState::Resolving:
    case KissState::Connecting:
        return HealthProblem{HealthLevel::Warning, QStringLiteral("KISS connecting to ") + f.kissRemote};
    case KissState::Closed:
        if (!f.keepConnected)
            return HealthProblem{HealthLevel::Warning,
                                 QStringLiteral("KISS not connected: \"TCP client\" is off")};
        break;
    case KissState::PeerClosing:
    case KissState::Error:
        break;
    }
    // The link's own error wins; without one, PeerClosing reads "closed by the soundmodem" and any
    // other state "closed".
    QString why = f.kissError;
    if (why.isEmpty())
        why = f.kissState == KissState::PeerClosing ? QStringLiteral("closed by the soundmodem") : QStringLiteral("closed");
    return HealthProblem{HealthLevel::Problem,
                         QStringLiteral("KISS down (%1: %2, %3)").arg(f.kissRemote, why, KissNextTry(f))};
}

// A failing endpoint is either in its pause or being tried again: it stays failing until it answers.
QString NextUploadTry(const EndpointStatus &e)
{
    if (e.backoffMs <= 0)
        return QStringLiteral("trying again now");
    // Rounds the pause up to whole seconds: 1 ms and 1000 ms give 1 s, 1500 ms gives 2 s.
    return QStringLiteral("next try in %1 s").arg((e.backoffMs + 999) / 1000);
}

void AddEndpointProblems(const HealthFacts &f, QList<HealthProblem> &out)
{
    for (const EndpointStatus &e : f.endpoints) {
        const QString name = EndpointHostName(e.url);
        // Each endpoint adds at most one entry, and a hold outranks a failure.
        if (!e.held.isEmpty())
            out.append({HealthLevel::Problem, QStringLiteral("uploads to %1 held (%2, %3 queued)")
                                                  .arg(name, e.held.join(QStringLiteral(", ")), QString::number(e.queued))});
        else if (e.failing || e.backoffMs > 0)
            out.append({HealthLevel::Problem, QStringLiteral("upload to %1 failing (%2, %3 queued, %4)")
                                                  .arg(name, e.lastStatus, QString::number(e.queued), NextUploadTry(e))});
    }
}

QString Megabytes(qint64 bytes)
{
    // Whole mebibytes with no decimals: 3565158 bytes (3.4 MiB) gives "3".
    return QString::number(double(bytes) / (1024 * 1024), 'f', 0);
}

void AddBacklogProblems(const HealthFacts &f, QList<HealthProblem> &out)
{
    // A cap of zero or less skips the share, so no division by zero; 460 of 500 MB (0.92) is a
    // problem, 300 of 500 (0.6) a warning, 200 of 500 nothing.
    if (f.backlogCapBytes > 0) {
        const double share = double(f.backlogBytes) / double(f.backlogCapBytes);
        const QString room = QStringLiteral("%1 of %2 MB on disk").arg(Megabytes(f.backlogBytes), Megabytes(f.backlogCapBytes));
        if (share >= BacklogFullShare)
            out.append({HealthLevel::Problem, QStringLiteral("upload backlog nearly full (%1): the oldest requests go next").arg(room)});
        else if (share >= BacklogWarnShare)
            out.append({HealthLevel::Warning, QStringLiteral("upload backlog growing (%1)").arg(room)});
    }
    if (f.dropped > 0)
        out.append({HealthLevel::Warning, QStringLiteral("%1 upload requests dropped for want of room").arg(f.dropped)});
}

void AddDeviceProblems(const HealthFacts &f, QList<HealthProblem> &out)
{
    // One problem per device not answering, in the order of the devices list.
    for (const StationEquipment::Device &device : f.devices)
        if (!device.answering)
            out.append({HealthLevel::Problem, QStringLiteral("%1 not answering (%2)").arg(device.name, device.condition)});
}

} // namespace

QString EndpointHostName(const QString &url)
{
    const QString host = QUrl(url).host();
    // An empty or unparsable URL has no host, hence the placeholder.
    return host.isEmpty() ? QStringLiteral("(SERVER not set)") : host;
}

QString StationHealth::text() const
{
    if (problems.isEmpty())
        return QStringLiteral("OK");
    QStringList texts;
    for (const HealthProblem &p : problems)
        texts.append(p.text);
    return texts.join(QStringLiteral("; "));
}

QString HealthLevelName(HealthLevel level)
{
    switch (level) {
    case HealthLevel::Ok: return QStringLiteral("ok");
    case HealthLevel::Warning: return QStringLiteral("warning");
    case HealthLevel::Problem: return QStringLiteral("problem");
    }
    // Reached only for a value outside the enum.
    return {};
}

quint32 HealthColour(HealthLevel level)
{
    switch (level) {
    case HealthLevel::Ok: return 0x1A7F37;
    case HealthLevel::Warning: return 0xB26A00;
    case HealthLevel::Problem: return 0xC62828;
    }
    return 0;
}

StationHealth HealthOf(const HealthFacts &f)
{
    QList<HealthProblem> found;
    if (std::optional<HealthProblem> kiss = KissProblem(f))
        found.append(*kiss);
    AddEndpointProblems(f, found);
    AddBacklogProblems(f, found);
    AddDeviceProblems(f, found);
    // Only a known age strictly above the limit warns, shown with one decimal.
    if (f.elementAgeDays && *f.elementAgeDays > ElementAgeWatch::WarnAfterDays)
        found.append({HealthLevel::Warning, QStringLiteral("element sets %1 days old").arg(*f.elementAgeDays, 0, 'f', 1)});
    // Problems before warnings; within each, the order above (the link, the uploads, the equipment).
    std::stable_sort(found.begin(), found.end(),
                     [](const HealthProblem &a, const HealthProblem &b) { return a.level > b.level; });
    // The comparison uses enum order Problem > Warning, and level() reads only the first entry, so
    // it depends on this sort.
    return {found};
}

HealthFacts HealthFactsOf(const StationView &view)
{
    HealthFacts f;
    f.kissRemote = view.kissRemote();
    f.kissState = view.linkState();
    f.kissError = view.kissError();
    f.kissNextTrySeconds = view.kissNextTrySeconds();
    f.keepConnected = view.switches().keepConnected;
    f.endpoints = view.uploadEndpoints();
    f.dropped = view.counters().uploads.dropped;
    // Without a backlog on disk both values stay zero and the backlog share check is skipped.
    if (const std::optional<BacklogOnDisk> backlog = view.backlogOnDisk()) {
        f.backlogBytes = backlog->bytes;
        f.backlogCapBytes = backlog->capBytes;
    }
    f.elementAgeDays = view.elementSetAgeDays();
    f.devices = view.devices();
    return f;
}
