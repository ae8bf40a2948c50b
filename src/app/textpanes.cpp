#include "app/textpanes.h"

#include "app/windowstyle.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

void PrependEntry(QPlainTextEdit &pane, const QString &entry)
{
    QTextDocument *document = pane.document();
    QTextCursor top(document);
    top.insertText(WithLineFeeds(entry) + QLatin1Char('\n'));

    // Every entry ends with a line break, so the last block is always the empty one after it.
    while (document->blockCount() > PaneLineLimit + 1) {
        QTextCursor oldest(document->lastBlock().previous());
        oldest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
}

void InsertAtCaret(QPlainTextEdit &pane, const QString &text, QColor colour)
{
    QTextCursor caret = pane.textCursor();
    caret.setPosition(caret.selectionStart());
    // A row of suppressed frames' stars would grow for the whole run, and laying out one ever
    // longer line makes each star dearer; a long row goes on in a new line instead.
    if (caret.block().length() > LongestPaneRow && !text.startsWith(u'\r') && !text.startsWith(u'\n'))
        caret.insertText(QStringLiteral("\n"));
    QTextCharFormat format;
    format.setForeground(colour);
    caret.insertText(WithLineFeeds(text), format);
    pane.setTextCursor(caret);
}

QString ElidedLines(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, width);
    return lines.join(u'\n');
}
