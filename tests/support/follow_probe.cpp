#include "follow_probe.h"

#include "ConsoleLines.h"
#include "ConsolePane.h"

#include <QScrollBar>
#include <QTableView>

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
