#include "ViewFactory.h"

#include "view_row_parts.h"

#include <cstddef>
#include <vector>

// Each row makes its view without a parent and connects it in the order the
// row lists, all by signature and direct on the GUI thread; the connections
// end when the view is destroyed with its sub-window. A view sets its own
// title and icon.

namespace {

const std::vector<view_row> &table()
{
    static const std::vector<view_row> rows = [] {
        std::vector<view_row> all;
        for (view_rows (*part)() : viewRowParts) {
            const view_rows p = part();
            all.insert(all.end(), p.rows, p.rows + p.count);
        }
        return all;
    }();
    return rows;
}

} // namespace

const view_row *ViewFactory::row(int id)
{
    for (const view_row &r : table())
        if (r.id == id)
            return &r;
    return nullptr;
}

int ViewFactory::rowCount()
{
    return int(table().size());
}

const view_row &ViewFactory::rowAt(int index)
{
    return table()[std::size_t(index)];
}

QWidget *ViewFactory::create(const view_row &row, const view_wiring &wiring)
{
    QWidget *view = row.create();
    row.connect(wiring, view);
    if (row.setUp)
        row.setUp(wiring, view);
    return view;
}
