#pragma once

#include "upload/httpanswer.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// What one answer means for the request it answers.
enum class DeliveryOutcome {
    Delivered, // 2xx
    Transient, // no connection, time-out, reset, answer cut short, 408, 429, 5xx: send it again later
    Refused,   // any other status: the server will not take this request, sending it again cannot help
    Moved,     // 3xx not followed: the address in SERVER is outdated; requests wait until it is changed
};

DeliveryOutcome OutcomeOf(const HttpAnswer &answer);

// Whether a failed post never reached the server (refused, no such host, no network): the server
// is unreachable, as opposed to one that answers with errors.
bool IsUnreachable(const HttpAnswer &answer);

struct BackoffSettings {
    static constexpr qint64 DefaultRetryAfterCapMs = 15 * 60 * 1000;

    qint64 firstMs = 2000;
    qint64 maxMs = 5 * 60 * 1000;
    qint64 retryAfterCapMs = DefaultRetryAfterCapMs; // the longest wait a Retry-After gets
};

// How long an endpoint pauses after failures in a row: firstMs, doubling per further failure up to
// maxMs, spread by +-20 % so that many stations do not all come back in the same second; a
// Retry-After from the server (seconds or an HTTP date) is taken as it is, up to retryAfterCapMs.
class RetryPolicy {
public:
    using Random = std::function<double()>; // uniform in [0, 1)

    explicit RetryPolicy(BackoffSettings settings = {}, Random random = {});

    // The pause after the `failures`-th failure in a row (1, 2, ...).
    qint64 pauseMs(int failures, const QString &retryAfter, const QDateTime &now) const;
    const BackoffSettings &settings() const { return settings_; }

private:
    BackoffSettings settings_;
    Random random_;
};

// The wait a Retry-After value asks for; nothing when it is neither seconds nor an HTTP date.
std::optional<qint64> RetryAfterMs(const QString &value, const QDateTime &now);
