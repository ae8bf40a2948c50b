#include "window/textpanes.h"

#include "window/windowstyle.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

// The entries go in newest first as one block of text; then the oldest lines beyond the bound go.
void PrependEntries(QPlainTextEdit &pane, const QStringList &entriesOldestFirst)
{
    QString block;
    for (auto entry = entriesOldestFirst.crbegin(); entry != entriesOldestFirst.crend(); ++entry)
        block += WithLineFeeds(*entry) + QLatin1Char('\n');
    QTextDocument *document = pane.document();
    QTextCursor top(document);
    top.insertText(block);

    // Every entry ends with a line break, so the last block is always the empty one after it.
    const int excess = document->blockCount() - (PaneLineLimit + 1);
    if (excess > 0) {
        QTextCursor oldest(document->findBlockByNumber(PaneLineLimit));
        oldest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
}

// One edit for the whole batch, and the caret is set once: each single insert would lay out the
// pane and scroll it again.
void InsertAtCaret(QPlainTextEdit &pane, const QList<ColouredText> &pieces)
{
    QTextCursor caret = pane.textCursor();
    caret.setPosition(caret.selectionStart());
    caret.beginEditBlock();
    for (const ColouredText &piece : pieces) {
        // A row of suppressed frames' stars would grow for the whole run, and laying out one ever
        // longer line makes each star dearer; a long row goes on in a new line instead.
        if (caret.block().length() > LongestPaneRow && !piece.text.startsWith(u'\r')
            && !piece.text.startsWith(u'\n'))
            caret.insertText(QStringLiteral("\n"));
        QTextCharFormat format;
        format.setForeground(QColor(QRgb(piece.colour)));
        caret.insertText(WithLineFeeds(piece.text), format);
    }
    caret.endEditBlock();
    pane.setTextCursor(caret);
}

QString ElidedLines(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, width);
    return lines.join(u'\n');
}

void AppendLinesAtStart(QPlainTextEdit &pane, const QStringList &lines)
{
    pane.appendPlainText(lines.join(u'\n'));
    QTextCursor caret = pane.textCursor();
    if (!caret.hasSelection() && caret.atEnd() && !caret.atBlockStart()) {
        const int shown = pane.verticalScrollBar()->value();
        caret.movePosition(QTextCursor::StartOfBlock);
        pane.setTextCursor(caret);
        pane.verticalScrollBar()->setValue(shown);
    }
    pane.horizontalScrollBar()->setValue(0);
}
