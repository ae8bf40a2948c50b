#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// When the element sets are fetched again: at start when the file is older than the interval,
// then one interval after each attempt, good or bad.
class RefreshSchedule {
public:
    static constexpr int DefaultHours = 12;

    explicit RefreshSchedule(double intervalHours = DefaultHours);

    // `fileTime`: when the element-set file was last written (invalid when there is none).
    void begin(const QDateTime &now, const QDateTime &fileTime);
    bool isDue(const QDateTime &now) const;
    void attempted(const QDateTime &now);
    QDateTime nextDue() const { return nextDue_; }

private:
    qint64 intervalSeconds_;
    QDateTime nextDue_;
};

// Warns about old element sets at most once a UTC day.
class ElementAgeWatch {
public:
    static constexpr double WarnAfterDays = 7;

    // The event-log line to write now, if any.
    std::optional<QString> check(double ageDays, const QDateTime &nowUtc);

private:
    QDate warnedOn_;
};
