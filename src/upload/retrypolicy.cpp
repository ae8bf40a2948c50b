#include "upload/retrypolicy.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>

#include <QNetworkReply>

DeliveryOutcome OutcomeOf(const HttpAnswer &answer)
{
    if (answer.state == HttpAnswer::State::Failed)
        return DeliveryOutcome::Transient;
    if (answer.status >= 200 && answer.status <= 299)
        return DeliveryOutcome::Delivered;
    if (answer.status == 408 || answer.status == 429 || (answer.status >= 500 && answer.status <= 599))
        return DeliveryOutcome::Transient;
    if (answer.status >= 300 && answer.status <= 399)
        return DeliveryOutcome::Moved;
    return DeliveryOutcome::Refused;
}

bool IsUnreachable(const HttpAnswer &answer)
{
    if (answer.state != HttpAnswer::State::Failed)
        return false;
    switch (answer.responseCode) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

RetryPolicy::RetryPolicy(BackoffSettings settings, Random random)
    : settings_(settings), random_(std::move(random))
{
    if (!random_)
        random_ = [] { return QRandomGenerator::global()->generateDouble(); };
}

qint64 RetryPolicy::pauseMs(int failures, const QString &retryAfter, const QDateTime &now) const
{
    if (const auto asked = RetryAfterMs(retryAfter, now))
        return std::clamp<qint64>(*asked, 0, settings_.retryAfterCapMs);
    qint64 base = settings_.firstMs;
    for (int i = 1; i < failures && base < settings_.maxMs; ++i)
        base *= 2;
    base = std::min(base, settings_.maxMs);
    const double spread = 0.8 + 0.4 * random_();
    return std::min<qint64>(qint64(double(base) * spread), settings_.maxMs);
}

std::optional<qint64> RetryAfterMs(const QString &value, const QDateTime &now)
{
    const QString text = value.trimmed();
    bool isNumber = false;
    const qint64 seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds >= 0 ? std::optional<qint64>(seconds * 1000) : std::nullopt;
    QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    when.setTimeZone(QTimeZone::utc());
    return std::max<qint64>(0, now.msecsTo(when));
}
