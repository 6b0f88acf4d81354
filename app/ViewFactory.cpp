#include "ViewFactory.h"

#include "BasicView.h"
#include "CN0View.h"
#include "ConstellationView.h"
#include "DataView.h"
#include "FixView.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "PlotsView.h"
#include "TesselView.h"

// Each row makes its view without a parent and connects it in the order the
// row lists, all by signature and direct on the GUI thread; the connections
// end when the view is destroyed with its sub-window. A view sets its own
// title and icon.

namespace {

template <class View> QWidget *make()
{
    return new View(nullptr);
}

template <class View> View *as(QWidget *view)
{
    return static_cast<View *>(view);
}

// The satellite views: the table from both parsers, status to the window.
template <class View> void connectSatelliteView(const view_wiring &w, QWidget *v)
{
    View *view = as<View>(v);
    QObject::connect(w.nmea, &NmeaParser::broadcastGnssSatellites, view, &View::onGnssSatesInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastGnssSatellites, view,
                     &View::onGnssSatesInfo);
    QObject::connect(view, qOverload<QString, int>(&View::showStatusMessage), w.main,
                     qOverload<QString, int>(&MainWindow::onStatusMessage));
}

} // namespace

const view_row ViewFactory::rows[] = {
    {2, "BasicView", make<BasicView>,
     [](const view_wiring &w, QWidget *v) {
         BasicView *view = as<BasicView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                          &BasicView::onGnssLatlong);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &BasicView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssDate, view, &BasicView::onGnssDate);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view, &BasicView::onAltitude);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssLatlong, view,
                          &BasicView::onGnssLatlong);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssTime, view, &BasicView::onGnssTime);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssDate, view, &BasicView::onGnssDate);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssAltitude, view,
                          &BasicView::onAltitude);
     },
     nullptr},
    {3, "FixView", make<FixView>,
     [](const view_wiring &w, QWidget *v) {
         FixView *view = as<FixView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &FixView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixQuality, view,
                          &FixView::onGnssFixQuality);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view, &FixView::onGnssLatlong);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixMode, view, &FixView::onGnssFixMode);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view,
                          &FixView::onGnssAltitude);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVelocity, view,
                          &FixView::onGnssVelocity);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssHDop, view, &FixView::onGnssHDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastNumSvInUse, view, &FixView::onNumSvInUse);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssStd, view, &FixView::onGnssStd);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssTime, view, &FixView::onGnssTime);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssFixQuality, view,
                          &FixView::onGnssFixQuality);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssLatlong, view,
                          &FixView::onGnssLatlong);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssAltitude, view,
                          &FixView::onGnssAltitude);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssVelocity, view,
                          &FixView::onGnssVelocity);
     },
     nullptr},
    {4, "CN0View", make<CN0View>, connectSatelliteView<CN0View>, nullptr},
    {5, "ConstellationView", make<ConstellationView>, connectSatelliteView<ConstellationView>,
     nullptr},
    {7, "DataView", make<DataView>,
     [](const view_wiring &w, QWidget *v) {
         DataView *view = as<DataView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                          &DataView::onGnssLatlong);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view,
                          &DataView::onGnssAltitude);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &DataView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssDate, view, &DataView::onGnssDate);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVelocity, view,
                          &DataView::onGnssVelocity);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssSatellites, view,
                          &DataView::onGnssSatesInfo);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssHDop, view, &DataView::onGnssHDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssPDop, view, &DataView::onGnssPDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVDop, view, &DataView::onGnssVDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixQuality, view,
                          &DataView::onGnssFixQuality);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixMode, view,
                          &DataView::onGnssFixMode);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssYaw, view, &DataView::onGnssYaw);
         QObject::connect(w.nmea, &NmeaParser::broadcastPrRMS, view, &DataView::onPrRMS);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssStd, view, &DataView::onGnssStd);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssLatlong, view,
                          &DataView::onGnssLatlong);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssAltitude, view,
                          &DataView::onGnssAltitude);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssTime, view, &DataView::onGnssTime);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssDate, view, &DataView::onGnssDate);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssVelocity, view,
                          &DataView::onGnssVelocity);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssSatellites, view,
                          &DataView::onGnssSatesInfo);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssHDop, view, &DataView::onGnssHDop);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssPDop, view, &DataView::onGnssPDop);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssVDop, view, &DataView::onGnssVDop);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssFixQuality, view,
                          &DataView::onGnssFixQuality);
     },
     nullptr},
    {10, "TesselView", make<TesselView>,
     [](const view_wiring &w, QWidget *v) {
         TesselView *view = as<TesselView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssYaw, view, &TesselView::onGnssYaw);
         QObject::connect(w.nmea, &NmeaParser::broadcastTesselFixMode, view,
                          &TesselView::onTesselFixMode);
     },
     nullptr},
    // The time plots listen to the NMEA side only.
    {19, "PlotsView", make<PlotsView>,
     [](const view_wiring &w, QWidget *v) {
         PlotsView *view = as<PlotsView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &PlotsView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                          &PlotsView::onGnssLatlong);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view,
                          &PlotsView::onGnssAltitude);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVelocity, view,
                          &PlotsView::onGnssVelocity);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixQuality, view,
                          &PlotsView::onGnssFixQuality);
     },
     nullptr},
};

const int ViewFactory::count = int(sizeof rows / sizeof rows[0]);

const view_row *ViewFactory::row(int id)
{
    for (int i = 0; i < count; ++i)
        if (rows[i].id == id)
            return &rows[i];
    return nullptr;
}

int ViewFactory::rowCount()
{
    return count;
}

const view_row &ViewFactory::rowAt(int index)
{
    return rows[index];
}

QWidget *ViewFactory::create(const view_row &row, const view_wiring &wiring)
{
    QWidget *view = row.create();
    row.connect(wiring, view);
    if (row.setUp)
        row.setUp(wiring, view);
    return view;
}
