/*
 * Turns an endpoint lane's counters and pause into a status snapshot, its one-line status text and
 * the event-log lines that open and close an outage; an empty address shows as a placeholder in
 * every text.
 */
#include "upload/endpointlane.h"

#include "upload/httpanswer.h"

#include "common/displaytext.h"

namespace {

QString UrlText(const QString &url)
{
    return url.isEmpty() ? QStringLiteral("(SERVER not set)") : url;
}

} // namespace

EndpointStatus StatusOf(const EndpointLane &lane, qint64 queued)
{
    // Fields go in EndpointStatus order: the back-off is the pause's remaining milliseconds only
    // while paused, a redirect not followed is the single held reason, and any failed attempt
    // since the last answer marks the endpoint failing.
    return {lane.url,        lane.accepted,
            lane.refused,    lane.retried,
            queued,          lane.lastStatus,
            lane.lastWhen,   lane.paused() ? lane.resumeAt.remainingTime() : 0,
            lane.movedTo.isEmpty() ? QStringList() : QStringList{QStringLiteral("moved to ") + lane.movedTo},
            lane.outageAttempts > 0};
}

QString EndpointStatusText(const EndpointStatus &status)
{
    QString text = QStringLiteral("%1: accepted %2, refused %3, retried %4, queued %5")
                       .arg(UrlText(status.url))
                       .arg(status.accepted)
                       .arg(status.refused)
                       .arg(status.retried)
                       .arg(status.queued);
    if (status.lastWhen.isValid())
        text += QStringLiteral(", last %1 at %2").arg(status.lastStatus, UtcDateTimeText(status.lastWhen));
    // Milliseconds are shown as seconds with one decimal, so 2500 gives "back-off 2.5 s".
    text += QStringLiteral(", back-off %1 s").arg(QString::number(double(status.backoffMs) / 1000.0, 'f', 1));
    for (const QString &why : status.held)
        text += QStringLiteral(", held: ") + why;
    return text;
}

QString OutageStartText(const EndpointLane &lane, const HttpAnswer &answer)
{
    // A complete answer is named by its status line, the first CR LF-separated line of its
    // headers; a failed one by its log text, trimmed of the blank that leads a non-negative code.
    const QString why = answer.state == HttpAnswer::State::Complete
        ? QStringLiteral("answers \"%1\"").arg(answer.headers.section(QStringLiteral("\r\n"), 0, 0))
        : QStringLiteral("unreachable (%1)").arg(AnswerLogText(answer).trimmed());
    return QStringLiteral("upload endpoint %1 %2; its requests are kept and go out when it takes them again")
        .arg(UrlText(lane.url), why);
}

QString OutageEndText(const EndpointLane &lane, qint64 queued)
{
    return QStringLiteral("upload endpoint %1 takes requests again after %2 failed attempt(s) since %3 UTC; %4 queued for it")
        .arg(UrlText(lane.url))
        .arg(lane.outageAttempts)
        .arg(UtcDateTimeText(lane.outageSince))
        .arg(queued);
}
