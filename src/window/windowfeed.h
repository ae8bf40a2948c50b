#pragma once

#include "kiss/framedisplay.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class Station;

// What the station has for the window, handed over at most every ~100 ms: a flood of frames then
// costs one redraw of the panes, labels and chart per interval instead of one per frame. Nothing is
// skipped except the lines that a pane would drop anyway for its bound.
class WindowFeed : public QObject {
    Q_OBJECT

public:
    static constexpr int IntervalMs = 100;

    WindowFeed(Station &station, int paneLineLimit, QObject *parent = nullptr);

    // Hands over at once whatever is waiting.
    void flush();

signals:
    void eventLogAdded(const QStringList &entries); // oldest first
    void frameListAdded(const QStringList &lines);
    void framePaneAppended(const QList<ColouredText> &pieces);
    void displayChanged();
    void chartChanged();
    void chartReset();
    void receptionDisplaysCleared();

private:
    void schedule();
    static void keepNewest(QStringList &lines, int limit);

    int paneLineLimit_;
    QTimer timer_;
    QElapsedTimer sinceFlush_;
    QStringList eventLog_;
    QStringList frameList_;
    QList<ColouredText> framePane_;
    bool displayDirty_ = false;
    bool chartDirty_ = false;
};
