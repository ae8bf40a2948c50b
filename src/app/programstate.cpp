/*
 * Keeps the latest receive time and one per slot 1..Slots, growing storage on demand; asking above
 * Slots gives the latest, an unrecorded slot an empty string.
 */
#include "app/programstate.h"

void RxTimesTable::record(qint64 slot, const QString &time)
{
    latest_ = time;
    if (slot < 1 || slot > Slots)
        return;
    if (static_cast<qint64>(slots_.size()) < slot)
        slots_.resize(static_cast<size_t>(slot));
    slots_[static_cast<size_t>(slot - 1)] = time;
}

QString RxTimesTable::at(qint64 slot) const
{
    if (slot > Slots)
        return latest_;
    if (slot < 1 || slot > static_cast<qint64>(slots_.size()))
        return {};
    return slots_[static_cast<size_t>(slot - 1)];
}
