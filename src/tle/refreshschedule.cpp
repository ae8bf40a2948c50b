/*
 * Computes when the next element-set refresh is due from the file's write time and from each
 * attempt, and limits the old-elements warning to one line per UTC day.
 */
#include "tle/refreshschedule.h"

#include <QTimeZone>

#include <algorithm>

RefreshSchedule::RefreshSchedule(double intervalHours)
    : intervalSeconds_(std::max<qint64>(60, static_cast<qint64>(intervalHours * 3600)))
{
}

void RefreshSchedule::begin(const QDateTime &now, const QDateTime &fileTime)
{
    // A file dated in the future (a clock set wrong) waits no longer than one interval.
    nextDue_ = fileTime.isValid() ? std::min(fileTime, now).addSecs(intervalSeconds_) : now;
}

bool RefreshSchedule::isDue(const QDateTime &now) const
{
    return nextDue_.isValid() && now >= nextDue_;
}

void RefreshSchedule::attempted(const QDateTime &now)
{
    nextDue_ = now.addSecs(intervalSeconds_);
}

std::optional<QString> ElementAgeWatch::check(double ageDays, const QDateTime &nowUtc)
{
    const QDate today = nowUtc.toTimeZone(QTimeZone::utc()).date();
    // Ages up to and including seven days never warn; once a warning is given, the rest of that
    // UTC date is passed over.
    if (ageDays <= WarnAfterDays || warnedOn_ == today)
        return std::nullopt;
    warnedOn_ = today;
    return QStringLiteral("warning: the element sets are %1 days old; tracking, the frame filter and the "
                          "hold-back below the horizon grow less accurate")
        .arg(QString::number(ageDays, 'f', 1));
}
