/*
 * Gathers the station's signals and hands them to the window in batches. Lines and pane pieces
 * build up in lists, and changes of the display and the chart only set flags. A single-shot timer,
 * started by `schedule`, calls `flush`, which emits each non-empty batch and each set flag and
 * then empties them. Reset and clear signals flush or drop what is pending before passing the
 * signal on.
 */
#include "window/windowfeed.h"

#include "station/station.h"

WindowFeed::WindowFeed(Station &station, int paneLineLimit, QObject *parent)
    : QObject(parent), paneLineLimit_(paneLineLimit)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WindowFeed::flush);
    connect(&station, &Station::changed, this, [this] {
        displayDirty_ = true;
        schedule();
    });
    connect(&station, &Station::chartUpdated, this, [this] {
        chartDirty_ = true;
        schedule();
    });
    // After start-up the chart is handed over at once, without waiting for the timer.
    connect(&station, &Station::startUpFinished, this, [this] {
        chartDirty_ = true;
        flush();
    });
    connect(&station, &Station::eventLogAdded, this, [this](const QString &entry) {
        eventLog_.append(entry);
        keepNewest(eventLog_, paneLineLimit_);
        schedule();
    });
    connect(&station, &Station::frameListAdded, this, [this](const QString &line) {
        frameList_.append(line);
        keepNewest(frameList_, paneLineLimit_);
        schedule();
    });
    connect(&station, &Station::framePaneAppended, this, [this](const QString &text, Rgb colour) {
        framePane_.append({text, colour});
        schedule();
    });
    // The chart shows what came before CLR first, then starts again.
    connect(&station, &Station::chartReset, this, [this] {
        // Pending data is handed over before the reset, so the window shows it before the chart
        // starts again.
        flush();
        emit chartReset();
    });
    // Only the reception lists are dropped; pending event-log entries stay for the next flush.
    connect(&station, &Station::receptionDisplaysCleared, this, [this] {
        frameList_.clear();
        framePane_.clear();
        emit receptionDisplaysCleared();
    });
    sinceFlush_.start();
}

// The first change after a quiet spell is shown on the next turn of the event loop; changes that
// follow within the interval wait for its end.
void WindowFeed::schedule()
{
    if (timer_.isActive())
        return;
    // Example: a flush 30 ms ago gives a wait of 70 ms, and one 250 ms ago gives 0.
    timer_.start(std::max<qint64>(0, IntervalMs - sinceFlush_.elapsed()));
}

void WindowFeed::flush()
{
    // `flush` may also be called directly, so a pending timeout is cancelled to avoid an empty
    // second hand-over.
    timer_.stop();
    sinceFlush_.restart();
    // The list is emptied before the emit, so entries that arrive from a slot go into a fresh
    // batch.
    if (!eventLog_.isEmpty())
        emit eventLogAdded(std::exchange(eventLog_, {}));
    if (!frameList_.isEmpty())
        emit frameListAdded(std::exchange(frameList_, {}));
    if (!framePane_.isEmpty())
        emit framePaneAppended(std::exchange(framePane_, {}));
    if (std::exchange(displayDirty_, false))
        emit displayChanged();
    if (std::exchange(chartDirty_, false))
        emit chartChanged();
}

void WindowFeed::keepNewest(QStringList &lines, int limit)
{
    // Drops the oldest entries from the front. Example: 1005 lines with a limit of 1000 lose the
    // first 5.
    if (lines.size() > limit)
        lines.remove(0, lines.size() - limit);
}
