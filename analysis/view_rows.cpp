#include "FigureView.h"
#include "GNAView.h"
#include "IFChartView.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "view_row.h"

// Each row makes its view without a parent and connects it by signature,
// direct on the GUI thread; the connections end with the view.

namespace {

// The IF chart hears the two IF reports of the window's KEOBIN parser.
void connectIfChart(const view_wiring &w, QWidget *v)
{
    IFChartView *view = view_as<IFChartView>(v);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonHist, view, &IFChartView::onRecvMonHist);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonSpectrum, view,
                     &IFChartView::onRecvMonSpectrum);
}

const view_row rows[] = {
    {18, "IFChartView", make_view<IFChartView>, connectIfChart, nullptr},
    // The receiver's figures: parsed PLOT sentences in, nothing out.
    {20, "FigureView", make_view<FigureView>,
     [](const view_wiring &w, QWidget *v) {
         QObject::connect(w.nmea, &NmeaParser::broadcastFigure, view_as<FigureView>(v),
                          &FigureView::onFigure);
     },
     nullptr},
    // The analysis runner neither hears the receiver nor sends to it.
    {21, "GNAView", make_view<GNAView>, [](const view_wiring &, QWidget *) {}, nullptr},
};

} // namespace

view_rows analysis_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
