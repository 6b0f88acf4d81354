#ifndef FOLLOW_PROBE_H
#define FOLLOW_PROBE_H

// Whether a console or a log table shows its newest line, as the user sees
// it: the line lies within the rows in sight.

class ConsolePane;
class QTableView;

bool follow_console_newest_in_sight(const ConsolePane *pane);
// True also for an empty table.
bool follow_table_newest_in_sight(const QTableView *table);

#endif // FOLLOW_PROBE_H
