#ifndef FOLLOW_PROBE_H
#define FOLLOW_PROBE_H

// Whether a console or a log table shows its newest line, as the user sees
// it: the line lies within the rows in sight.

class ConsolePane;
class QPlainTextEdit;
class QTableView;

bool follow_console_newest_in_sight(const ConsolePane *pane);
// True also for an empty table.
bool follow_table_newest_in_sight(const QTableView *table);
// The whole of a log pane's last paragraph, each of its wrapped rows.
bool follow_text_newest_in_sight(const QPlainTextEdit *pane);

#endif // FOLLOW_PROBE_H
