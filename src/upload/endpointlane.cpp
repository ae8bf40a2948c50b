#include "upload/endpointlane.h"

QString LaneStatusText(const EndpointLane &lane, int queued)
{
    QString text = QStringLiteral("%1: accepted %2, refused %3, retried %4, queued %5")
                       .arg(lane.url.isEmpty() ? QStringLiteral("(SERVER not set)") : lane.url)
                       .arg(lane.accepted)
                       .arg(lane.refused)
                       .arg(lane.retried)
                       .arg(queued);
    if (lane.lastWhen.isValid())
        text += QStringLiteral(", last %1 at %2")
                    .arg(lane.lastStatus, lane.lastWhen.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const qint64 left = lane.paused() ? lane.resumeAt.remainingTime() : 0;
    text += QStringLiteral(", back-off %1 s").arg(QString::number(double(left) / 1000.0, 'f', 1));
    if (!lane.movedTo.isEmpty())
        text += QStringLiteral(", held: moved to ") + lane.movedTo;
    return text;
}
