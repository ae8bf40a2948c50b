/*
 * Keeps lines in a deque with a running byte count; each add drops the oldest lines until both
 * limits hold.
 */
#include "station/boundedlines.h"

namespace {

qsizetype BytesOf(const QString &line)
{
    // Two bytes per UTF-16 code unit: "abc" counts 6.
    return line.size() * qsizetype(sizeof(QChar));
}

} // namespace

void BoundedLines::add(const QString &line)
{
    lines_.push_back(line);
    bytes_ += BytesOf(line);
    // The size() > 1 test keeps the newest line even when it alone is over byteCapacity_.
    while (lines_.size() > capacity_ || (bytes_ > byteCapacity_ && lines_.size() > 1)) {
        bytes_ -= BytesOf(lines_.front());
        lines_.pop_front();
    }
}

void BoundedLines::clear()
{
    lines_.clear();
    bytes_ = 0;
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
