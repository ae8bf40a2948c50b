/*
 * Counts wrong tokens per address and turns each window's counts into one event-log line. failed
 * adds to the counts, slowed in the header reads them, and endWindow reports and clears them,
 * which is what lets a slowed address in again.
 */
#include "statuspage/tokenguesses.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <utility>

void TokenGuesses::failed(const QHostAddress &address)
{
    // Past MaxAddresses a new address only adds to others_, so the hash stops growing; addresses
    // already in it keep their own counts.
    if (failures_.size() >= MaxAddresses && !failures_.contains(address))
        ++others_;
    else
        ++failures_[address];
}

QString TokenGuesses::endWindow()
{
    QList<std::pair<int, QString>> counts;
    int total = others_;
    for (auto it = failures_.cbegin(); it != failures_.cend(); ++it) {
        counts.append({it.value(), it.key().toString()});
        total += it.value();
    }
    failures_.clear();
    const int others = std::exchange(others_, 0);
    if (total == 0)
        return {};
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QStringList from;
    for (const auto &[count, address] : counts)
        from.append(QStringLiteral("%1 (%2)").arg(address).arg(count));
    if (others > 0)
        from.append(QStringLiteral("other addresses (%1)").arg(others));
    return QStringLiteral("Status page: %1 wrong tokens in the last minute, from %2")
        .arg(total)
        .arg(from.join(QStringLiteral(", ")));
}
