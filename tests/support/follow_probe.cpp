#include "follow_probe.h"

#include "ConsoleLines.h"
#include "ConsolePane.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>

bool follow_console_newest_in_sight(const ConsolePane *pane)
{
    const ConsoleLines *lines = pane->lines();
    if (!lines || lines->isEmpty())
        return true;
    // The pane's page is the rows that fit.
    return pane->topLine() + pane->verticalScrollBar()->pageStep() >= lines->endLine();
}

bool follow_table_newest_in_sight(const QTableView *table)
{
    const int rows = table->model()->rowCount();
    if (rows == 0)
        return true;
    const QRect cell = table->visualRect(table->model()->index(rows - 1, 0));
    return cell.isValid() && cell.top() >= 0 && cell.bottom() < table->viewport()->height();
}

bool follow_text_newest_in_sight(const QPlainTextEdit *pane)
{
    const QTextBlock last = pane->document()->lastBlock();
    QTextCursor start(last);
    QTextCursor end(last);
    end.movePosition(QTextCursor::EndOfBlock);
    // Rows only: a long line runs on to the right, where the user scrolls.
    const int height = pane->viewport()->height();
    return pane->cursorRect(start).top() >= 0 && pane->cursorRect(end).bottom() < height;
}
