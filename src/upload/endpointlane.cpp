#include "upload/endpointlane.h"

#include "upload/httpanswer.h"

namespace {

QString UrlText(const EndpointLane &lane)
{
    return lane.url.isEmpty() ? QStringLiteral("(SERVER not set)") : lane.url;
}

QString TimeText(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

QString LaneStatusText(const EndpointLane &lane, qint64 queued)
{
    QString text = QStringLiteral("%1: accepted %2, refused %3, retried %4, queued %5")
                       .arg(UrlText(lane))
                       .arg(lane.accepted)
                       .arg(lane.refused)
                       .arg(lane.retried)
                       .arg(queued);
    if (lane.lastWhen.isValid())
        text += QStringLiteral(", last %1 at %2")
                    .arg(lane.lastStatus, TimeText(lane.lastWhen));
    const qint64 left = lane.paused() ? lane.resumeAt.remainingTime() : 0;
    text += QStringLiteral(", back-off %1 s").arg(QString::number(double(left) / 1000.0, 'f', 1));
    if (!lane.movedTo.isEmpty())
        text += QStringLiteral(", held: moved to ") + lane.movedTo;
    return text;
}

QString OutageStartText(const EndpointLane &lane, const HttpAnswer &answer)
{
    const QString why = answer.state == HttpAnswer::State::Complete
        ? QStringLiteral("answers \"%1\"").arg(answer.headers.section(QStringLiteral("\r\n"), 0, 0))
        : QStringLiteral("unreachable (%1)").arg(AnswerLogText(answer).trimmed());
    return QStringLiteral("upload endpoint %1 %2; its requests are kept and go out when it takes them again")
        .arg(UrlText(lane), why);
}

QString OutageEndText(const EndpointLane &lane, qint64 queued)
{
    return QStringLiteral("upload endpoint %1 takes requests again after %2 failed attempt(s) since %3 UTC; %4 queued for it")
        .arg(UrlText(lane))
        .arg(lane.outageAttempts)
        .arg(TimeText(lane.outageSince))
        .arg(queued);
}
