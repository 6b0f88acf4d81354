/*
 * Reads a view's log from its plainTextEdit widget and counts substrings, not lines.
 */
#include "service_view_log.h"

#include <QPlainTextEdit>

QString logText(QWidget *view)
{
    return child<QPlainTextEdit>(view, "plainTextEdit")->toPlainText();
}

int count(QWidget *view, const QString &line)
{
    return int(logText(view).count(line));
}
