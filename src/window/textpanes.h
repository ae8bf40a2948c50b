#pragma once

#include "station/boundedlines.h"
#include "kiss/framedisplay.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QPlainTextEdit;

// The most lines a pane keeps, as many as the station keeps of the event log and frame list; the
// oldest go first. Panes grow for the whole run, so without a bound a station running for days would
// slow down and fill its memory.
inline constexpr int PaneLineLimit = int(BoundedLines::DefaultCapacity);

// The longest row the frame pane lets grow before going on in a new line.
inline constexpr int LongestPaneRow = 1000;

// Puts the entries in front of the whole text of the event log, the newest entry on top; beyond the
// bound the oldest entries (the last lines) go. Cost does not grow with the pane.
void PrependEntries(QPlainTextEdit &pane, const QStringList &entriesOldestFirst);

// Appends the lines at the end of the frame list. Appending leaves a caret that stood at the end
// at the end of the newest (long) line, and showing that caret would scroll the pane sideways, the
// times at the line starts out of view; so it goes to the start of that line, and the pane to the
// start of its lines. The view stays at the lines the operator had in it.
void AppendLinesAtStart(QPlainTextEdit &pane, const QStringList &lines);

// Inserts each piece at the caret in its colour, with any selection collapsed to its start first;
// the caret ends right after the inserted text, so the next insertion follows it.
void InsertAtCaret(QPlainTextEdit &pane, const QList<ColouredText> &pieces);

// Each line of `text` (lines end with a line feed) that is wider than `width` pixels, shortened in
// the middle with "\u2026", so that both the start of a command and the name of a file stay readable.
QString ElidedLines(const QString &text, const QFontMetrics &metrics, int width);
