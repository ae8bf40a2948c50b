#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QObject;
class QStyle;
class QWidget;

// Places on the windows are given in twips (1/1440 inch); at 96 dots per inch a pixel is 15 twips.
inline constexpr int TwipsPerPixel = 15;

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
                 height / TwipsPerPixel);
}

// The window's background; tab pages and the event log take it too.
inline const QColor WindowColour(0xF0, 0xF0, 0xF0);

// The window's sans font (MS Sans Serif on the station's original desktop).
QFont SansFont(qreal points, bool bold = false);
// The fixed-pitch font of the panes (Consolas there).
QFont MonoFont(qreal points);

// The application's style with check-box indicators of 13 pixels, so that check boxes of 13 pixels
// height show theirs whole. Owned by `owner`.
QStyle *MakeCheckBoxStyle(QObject *owner);

// The look of a frame: a thin line with the caption standing on it.
extern const QString FrameStyleSheet;

// Colours are set only when they differ, so copying the display values often costs nothing.
void SetTextColour(QWidget &widget, QColor colour);
void SetFillColour(QWidget &widget, QColor colour);

// Texts from the station end lines with CR LF; the widgets want a line feed alone.
QString WithLineFeeds(QString text);
