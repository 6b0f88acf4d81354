#include "ChipTdView.h"
#include "view_row.h"

// The chip report neither receives receiver data nor sends anything.

namespace {

const view_row rows[] = {
    {16, "ChipTdView", make_view<ChipTdView>, [](const view_wiring &, QWidget *) {}, nullptr},
};

} // namespace

view_rows diagnostics_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
