#include "FigureView.h"
#include "NmeaParser.h"
#include "view_row.h"

// Each row makes its view without a parent and connects it by signature,
// direct on the GUI thread; the connections end with the view.

namespace {

const view_row rows[] = {
    // The receiver's figures: parsed PLOT sentences in, nothing out.
    {20, "FigureView", make_view<FigureView>,
     [](const view_wiring &w, QWidget *v) {
         QObject::connect(w.nmea, &NmeaParser::broadcastFigure, view_as<FigureView>(v),
                          &FigureView::onFigure);
     },
     nullptr},
};

} // namespace

view_rows analysis_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
