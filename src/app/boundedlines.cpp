/*
 * Keeps a pane's most recent lines up to a capacity, dropping the oldest on overflow, and joins
 * them with CR LF in either order.
 */
#include "app/boundedlines.h"

void BoundedLines::add(const QString &line)
{
    lines_.push_back(line);
    if (lines_.size() > capacity_)
        lines_.pop_front();
}

QString BoundedLines::oldestFirst() const
{
    QString text;
    for (auto it = lines_.begin(); it != lines_.end(); ++it)
        text += *it + QStringLiteral("\r\n");
    return text;
}

QString BoundedLines::newestFirst() const
{
    QString text;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        text += *it + QStringLiteral("\r\n");
    return text;
}
