/*
 * Turns what start-up found about an unfinished station into operator messages.
 * IsPlaceholderCallSign spots the template call signs. MissingAtStartUp builds one line per gap in
 * a fixed order: call sign, position, element sets, server or uploads, then catalogue.
 */
#include "station/startupnotes.h"

bool IsPlaceholderCallSign(const QString &call)
{
    // Trimming and upper-casing first means " n0call " counts as a placeholder too.
    const QString upper = call.trimmed().toUpper();
    return upper == u"N0CALL" || upper == u"NOCALL" || upper == u"MYCALL";
}

QStringList MissingAtStartUp(const StationFacts &f)
{
    QStringList lines;
    if (IsPlaceholderCallSign(f.callSign))
        lines << QStringLiteral("the call sign is still the placeholder %1: frames carry it to the server; set MYCALL")
                     .arg(f.callSign);
    if (f.positionZero)
        lines << QStringLiteral("the position is 0/0: passes and the horizon are reckoned for the wrong place and uploads "
                                "carry it; set QTH_LAT and QTH_LONG");
    // The consequence of having no satellite depends on the visibility switch, so it is built once
    // here and shared by both element-set messages below.
    const QString held = f.holdBackBelowHorizon
        ? QStringLiteral("frames are held back (shown, not logged) unless Tellwick runs with --no-filter")
        : QStringLiteral("frames are logged under \"unknown\" and not forwarded");
    // An empty TLEFILE and a file without satellites exclude each other; the satellite count is
    // looked at only when a file was named.
    if (f.elementSetFile.isEmpty())
        lines << QStringLiteral("no TLEFILE: there is no satellite, so %1; set TLEFILE to an element-set file").arg(held);
    else if (f.satellites == 0)
        lines << QStringLiteral("TLEFILE %1 lists no satellite: %2; put element sets in it").arg(f.elementSetFile, held);
    // Uploads being off is reported only when a server is set, because the no-SERVER line already
    // says that nothing is forwarded.
    if (!f.server)
        lines << QStringLiteral("no SERVER: frames are logged but not forwarded; set SERVER to the telemetry server's "
                                "address (tellwick --upload-log sends the logged frames later)");
    else if (!f.uploadsAllowed)
        lines << QStringLiteral("uploads off: frames are logged but not forwarded until \"allow data transfer\" is "
                                "ticked; start with --allow-upload or set ALLOW_UPLOAD = ON");
    // A selected satellite the catalogue lacks is told by the selection itself.
    if (f.soundmodemAuto && !f.catalogue)
        lines << QStringLiteral("no sat_app.ini: SOUNDMODEM = AUTO starts no soundmodem and frames are taken from "
                                "TCP_SERVER:TCP_PORT; write one with Options / make sat_app.ini file");
    // Empty when the station lacks nothing.
    return lines;
}
