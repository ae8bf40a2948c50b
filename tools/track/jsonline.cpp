/*
 * Writes a JSON object as text, member by member, in the order of the calls. Each typed method
 * renders its value as JSON and hands it to Member, which puts a comma before every member but the
 * first. Text wraps the members in braces and may be called at any point.
 */
#include "jsonline.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

JsonLine &JsonLine::Number(const char *key, double value)
{
    // JSON has no infinities or NaN.
    return Member(key, std::isfinite(value) ? QString::number(value, 'g', 17) : QStringLiteral("null"));
}

JsonLine &JsonLine::Whole(const char *key, qint64 value)
{
    return Member(key, QString::number(value));
}

JsonLine &JsonLine::Flag(const char *key, bool value)
{
    return Member(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

JsonLine &JsonLine::Time(const char *key, UtcSeconds value)
{
    // Whole seconds only, always rendered in UTC with a trailing Z.
    const QString text = QDateTime::fromSecsSinceEpoch(value, QTimeZone::utc())
                             .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    return Member(key, u'"' + text + u'"');
}

QString JsonLine::Text() const
{
    return u'{' + members_ + u'}';
}

JsonLine &JsonLine::Member(const char *key, const QString &json)
{
    // The comma goes before each member after the first, so no trailing comma is ever left.
    if (!members_.isEmpty())
        members_ += u',';
    members_ += u'"' + QString::fromLatin1(key) + QStringLiteral("\":") + json;
    return *this;
}
