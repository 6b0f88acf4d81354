#include "IFChartView.h"
#include "KeobinParser.h"
#include "view_row.h"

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
};

} // namespace

view_rows analysis_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
