/*
 * Holds the table that pairs each view class with the function that makes it and the function that
 * wires it to the parsers and the main window. Data flows from parser signals straight into view
 * slots, and for the two satellite views status text flows back to the window. Both parsers
 * usually feed the same slots, but some values come from the NMEA side alone. The table is handed
 * out through views_view_rows as a pointer and a count.
 */
#include "BasicView.h"
#include "CN0View.h"
#include "ConstellationView.h"
#include "DataView.h"
#include "FixView.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "PlotsView.h"
#include "ShellWindow.h"
#include "TesselView.h"
#include "view_row.h"

// Each row makes its view without a parent and connects it in the order the
// row lists, all by signature and direct on the GUI thread; the connections
// end when the view is destroyed with its sub-window. A view sets its own
// title and icon.

namespace {

// The satellite views: the table from both parsers, status to the window.
template <class View> void connectSatelliteView(const view_wiring &w, QWidget *v)
{
    // Works for a class that has an onGnssSatesInfo slot and a showStatusMessage(QString, int)
    // signal; another class fails to compile here.
    View *view = view_as<View>(v);
    // The same slot serves both parsers and runs once for each emission from either. Nothing here
    // asks for a unique connection, so wiring one view twice would run its slots twice per signal.
    QObject::connect(w.nmea, &NmeaParser::broadcastGnssSatellites, view, &View::onGnssSatesInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastGnssSatellites, view,
                     &View::onGnssSatesInfo);
    // Here the view is the sender and the window the receiver. qOverload picks the (QString, int)
    // form on both ends, since the bare name of an overloaded member would be ambiguous.
    QObject::connect(view, qOverload<QString, int>(&View::showStatusMessage), w.main,
                     qOverload<QString, int>(&ShellWindow::onStatusMessage));
}

// Each row gives a number, the class name, the maker, the wiring function and a last field that is
// null throughout. The numbers have gaps (5, 7, 10, 19), so they are not positions in the array.
// The class named in make_view must be the one the wiring function passes to view_as, because the
// view travels between them as a plain QWidget pointer.
const view_row rows[] = {
    {2, "BasicView", make_view<BasicView>,
     [](const view_wiring &w, QWidget *v) {
         // The lambda captures nothing: all it connects comes from w and v.
         BasicView *view = view_as<BasicView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                          &BasicView::onGnssLatlong);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &BasicView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssDate, view, &BasicView::onGnssDate);
         // This view's altitude slot is called onAltitude, whereas the other views that take
         // altitude call theirs onGnssAltitude.
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view, &BasicView::onAltitude);
         // The keobin side repeats the same four signals into the same slots, so this view shows
         // no difference in wiring between the two sources.
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssLatlong, view,
                          &BasicView::onGnssLatlong);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssTime, view, &BasicView::onGnssTime);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssDate, view, &BasicView::onGnssDate);
         QObject::connect(w.keobin, &KeobinParser::broadcastGnssAltitude, view,
                          &BasicView::onAltitude);
     },
     nullptr},
    {3, "FixView", make_view<FixView>,
     [](const view_wiring &w, QWidget *v) {
         // Each signal is connected once per parser in this row, so the order of these lines does
         // not decide which slot runs first; that follows from the order in which the parsers
         // emit.
         FixView *view = view_as<FixView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &FixView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixQuality, view,
                          &FixView::onGnssFixQuality);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view, &FixView::onGnssLatlong);
         // Fix mode, HDOP, the number of satellites in use and the standard deviations reach this
         // view from the NMEA parser only.
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixMode, view, &FixView::onGnssFixMode);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view,
                          &FixView::onGnssAltitude);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVelocity, view,
                          &FixView::onGnssVelocity);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssHDop, view, &FixView::onGnssHDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastNumSvInUse, view, &FixView::onNumSvInUse);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssStd, view, &FixView::onGnssStd);
         // Only time, fix quality, position, altitude and velocity arrive from this parser, so a
         // keobin stream alone never calls the other four slots.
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
    {4, "CN0View", make_view<CN0View>, connectSatelliteView<CN0View>, nullptr},
    {5, "ConstellationView", make_view<ConstellationView>, connectSatelliteView<ConstellationView>,
     nullptr},
    {7, "DataView", make_view<DataView>,
     [](const view_wiring &w, QWidget *v) {
         // The widest wiring in the table: fourteen signals from the NMEA parser and ten from the
         // keobin one.
         DataView *view = view_as<DataView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                          &DataView::onGnssLatlong);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssAltitude, view,
                          &DataView::onGnssAltitude);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssTime, view, &DataView::onGnssTime);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssDate, view, &DataView::onGnssDate);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVelocity, view,
                          &DataView::onGnssVelocity);
         // The satellite table is connected here directly rather than through
         // connectSatelliteView, so no status message connection is made for this view.
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssSatellites, view,
                          &DataView::onGnssSatesInfo);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssHDop, view, &DataView::onGnssHDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssPDop, view, &DataView::onGnssPDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssVDop, view, &DataView::onGnssVDop);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixQuality, view,
                          &DataView::onGnssFixQuality);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssFixMode, view,
                          &DataView::onGnssFixMode);
         // Yaw, pseudorange RMS and standard deviations, like the fix mode above, have no keobin
         // counterpart in this row.
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssYaw, view, &DataView::onGnssYaw);
         QObject::connect(w.nmea, &NmeaParser::broadcastPrRMS, view, &DataView::onPrRMS);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssStd, view, &DataView::onGnssStd);
         // From here on the slots are the ones already connected above, so values from both
         // parsers meet in the same handlers.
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
    {10, "TesselView", make_view<TesselView>,
     [](const view_wiring &w, QWidget *v) {
         // This view listens to the NMEA parser only, and just for yaw and its own fix mode.
         TesselView *view = view_as<TesselView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssYaw, view, &TesselView::onGnssYaw);
         // A separate signal from the broadcastGnssFixMode that FixView and DataView take;
         // connecting that one here would not be equivalent.
         QObject::connect(w.nmea, &NmeaParser::broadcastTesselFixMode, view,
                          &TesselView::onTesselFixMode);
     },
     nullptr},
    // The time plots listen to the NMEA side only.
    {19, "PlotsView", make_view<PlotsView>,
     [](const view_wiring &w, QWidget *v) {
         // Five signals are taken: time, position, altitude, velocity and fix quality. Keobin data
         // never reaches these slots through this row.
         PlotsView *view = view_as<PlotsView>(v);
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

} // namespace

view_rows views_view_rows()
{
    // The array has static storage, so the pointer stays valid for the life of the program. The
    // count is worked out from the array's size, seven for the rows above, and follows when a row
    // is added or removed.
    return {rows, int(sizeof rows / sizeof rows[0])};
}
