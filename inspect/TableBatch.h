#ifndef TABLEBATCH_H
#define TABLEBATCH_H

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableWidget>
#include <initializer_list>
#include <vector>

// A page rewrites hundreds of cells at once; each change would be announced
// by the table's model and repaint its cell on its own. Quiet while the cells
// change (their sizes are fixed), each table is repainted once afterwards.
class TableBatch
{
public:
    explicit TableBatch(std::initializer_list<QTableWidget *> tables)
    {
        for (QTableWidget *table : tables)
            entries.push_back({table, table->model()->blockSignals(true)});
    }
    ~TableBatch()
    {
        for (const Entry &e : entries) {
            e.table->model()->blockSignals(e.blocked);
            e.table->viewport()->update();
        }
    }
    TableBatch(const TableBatch &) = delete;
    TableBatch &operator=(const TableBatch &) = delete;

private:
    struct Entry
    {
        QTableWidget *table;
        bool blocked;
    };
    std::vector<Entry> entries;
};

#endif // TABLEBATCH_H
