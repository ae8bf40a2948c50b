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

std::optional<QString> FormFieldOf(const QString &body, const QString &key)
{
    const QString prefix = key + u'=';
    for (const QString &part : body.split(u'&')) {
        if (part.startsWith(prefix))
            return QUrl::fromPercentEncoding(part.mid(prefix.size()).replace(u'+', u' ').toLatin1());
    }
    return std::nullopt;
}

QString WithFormField(const QString &body, const QString &key, const QString &value)
{
    const QString prefix = key + u'=';
    QStringList parts = body.split(u'&');
    for (QString &part : parts) {
        if (part.startsWith(prefix))
            part = prefix + FormValue(value);
    }
    return parts.join(u'&');
}
