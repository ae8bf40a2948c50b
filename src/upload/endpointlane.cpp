#include "upload/endpointlane.h"

EndpointStatus StatusOf(const EndpointLane &lane, int queued)
{
    return {lane.url,        lane.accepted,
            lane.refused,    lane.retried,
            queued,          lane.lastStatus,
            lane.lastWhen,   lane.paused() ? lane.resumeAt.remainingTime() : 0,
            lane.movedTo.isEmpty() ? QStringList() : QStringList{QStringLiteral("moved to ") + lane.movedTo}};
}

QString EndpointStatusText(const EndpointStatus &status)
{
    QString text = QStringLiteral("%1: accepted %2, refused %3, retried %4, queued %5")
                       .arg(status.url.isEmpty() ? QStringLiteral("(SERVER not set)") : status.url)
                       .arg(status.accepted)
                       .arg(status.refused)
                       .arg(status.retried)
                       .arg(status.queued);
    if (status.lastWhen.isValid())
        text += QStringLiteral(", last %1 at %2")
                    .arg(status.lastStatus, status.lastWhen.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    text += QStringLiteral(", back-off %1 s").arg(QString::number(double(status.backoffMs) / 1000.0, 'f', 1));
    for (const QString &why : status.held)
        text += QStringLiteral(", held: ") + why;
    return text;
}
