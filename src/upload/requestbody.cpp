#include "upload/requestbody.h"

#include <QUrl>

namespace {

QString FormValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral(":")));
}

} // namespace

QString IsoTimestampOf(const QString &timestampText)
{
    return timestampText.left(10) + u'T' + timestampText.mid(11, 12) + u'Z';
}

QString BuildRequestBody(const UploadFields &fields, const QString &isoTimestamp)
{
    return QStringLiteral("noradID=") + FormValue(fields.noradId)
        + QStringLiteral("&source=") + FormValue(fields.source)
        + QStringLiteral("&timestamp=") + FormValue(isoTimestamp)
        + QStringLiteral("&frame=") + FormValue(fields.frameHex)
        + QStringLiteral("&locator=longLat&longitude=") + FormValue(fields.longitude)
        + QStringLiteral("&latitude=") + FormValue(fields.latitude)
        + QStringLiteral("&version=") + QStringLiteral(TELLWICK_VERSION);
}
