#include "station/statusline.h"

QString StatusLineText(const StationFigures &f)
{
    const QString dropped = f.dropped > 0 ? QStringLiteral(", dropped %1").arg(f.dropped) : QString();
    QString line = QStringLiteral("status: frames received %1, logged %2, queued %3, uploaded %4%5; %6 at %7%8")
                       .arg(f.received)
                       .arg(f.logged)
                       .arg(f.queued)
                       .arg(f.uploaded)
                       .arg(dropped)
                       .arg(f.satellite.isEmpty() ? QStringLiteral("no satellite") : f.satellite,
                            QString::number(f.elevation, 'f', 1), QChar(0x00B0));
    line += QStringLiteral("; next pass ") + (f.nextPass.isEmpty() ? QStringLiteral("unknown") : f.nextPass);
    return line;
}
