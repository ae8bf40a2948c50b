/*
 * Defines the fixed header blocks and splits a block into the name and value pairs set on a
 * request.
 */
#include "upload/headerblocks.h"

const QString TelemetryServerHeaders = QStringLiteral(
    "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\n");
const QString TeamKeepAliveHeaders = QStringLiteral(
    "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive");
const QString TeamFormHeaders = QStringLiteral("Content-Type: application/x-www-form-urlencoded");

HttpHeaders ParseHeaderBlock(const QString &block)
{
    HttpHeaders headers;
    for (const QString &line : block.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        // Only the first colon splits, so a value may hold colons; a line starting with ":" has no
        // name and is dropped.
        if (colon > 0)
            headers.append({line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1()});
    }
    return headers;
}
