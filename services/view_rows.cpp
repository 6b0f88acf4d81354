#include "AGNSSView.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "NtripView.h"
#include "ShellWindow.h"
#include "view_row.h"

#include <QSerialPort>

// Rows of the correction and assistance services; see views/view_rows.cpp for
// how the factory uses them.

namespace {

const view_row rows[] = {
    // The receiver's answers reach the view's stepped sender through two
    // relay signals; the reboot test's download request only while it is open.
    {9, "AGNSSView", make_view<AGNSSView>,
     [](const view_wiring &w, QWidget *v) {
         AGNSSView *view = view_as<AGNSSView>(v);
         QObject::connect(view, &AGNSSView::sendMessage, w.main, &ShellWindow::onSendSerialData);
         // Told when what it sent found no link; paced by the port's backlog.
         QObject::connect(w.main, &ShellWindow::broadcastSendDropped, view,
                          &AGNSSView::onSendDropped);
         QObject::connect(w.main, &ShellWindow::broadcastLinkDown, view, &AGNSSView::onLinkDown);
         QObject::connect(w.main, &ShellWindow::broadcastLinkNotTaking, view,
                          &AGNSSView::onLinkNotTaking);
         ShellWindow *main = w.main;
         view->watchLink(
             main->serialPortObject(), [main] { return main->sendBacklog(); },
             [main] { return main->sendRate(); });
         view->watchRoad([main] { return main->roadBlocksTaken(); },
                         [main] { return main->roadBlocksLeft(); });
         QObject::connect(w.keobin, &KeobinParser::broadcastAckAck, view,
                          &AGNSSView::onKeobinAckAck);
         QObject::connect(w.keobin, &KeobinParser::broadcastAckNAck, view,
                          &AGNSSView::onKeobinAckNAck);
         QObject::connect(w.main, SIGNAL(requestAGNSS()), view, SLOT(on_pushButtonAGNSS_clicked()));
     },
     nullptr},
    // The receiver's sentences and positions go up to the caster; positions
    // decoded from KEOBIN do not.
    {17, "NtripView", make_view<NtripView>,
     [](const view_wiring &w, QWidget *v) {
         NtripView *view = view_as<NtripView>(v);
         // Corrections take the road that drops them when they would come
         // late to a port slower than the stream.
         QObject::connect(view, &NtripView::sendMessage, w.main, &ShellWindow::onSendCorrections);
         QObject::connect(view, &NtripView::dropQueuedCorrections, w.main,
                          &ShellWindow::onDropQueuedCorrections);
         QObject::connect(w.main, &ShellWindow::broadcastSendDropped, view,
                          &NtripView::onSendDropped);
         QObject::connect(w.main, &ShellWindow::broadcastCorrectionDropped, view,
                          &NtripView::onCorrectionDropped);
         QObject::connect(w.main, &ShellWindow::broadcastLinkNotTaking, view,
                          &NtripView::onLinkNotTaking);
         QObject::connect(w.main, &ShellWindow::broadcastServerAttemptEnded, view,
                          &NtripView::onServerAttemptEnded);
         // The send road prefers the serial port while it is open.
         QSerialPort *port = w.main->serialPortObject();
         view->watchLinkPace([port] { return port->isOpen(); });
         ShellWindow *main = w.main;
         view->watchServerBuffer([main] { return main->serverHoldsUnread(); });
         QObject::connect(w.nmea, &NmeaParser::broadcastNmeaMessage, view,
                          &NtripView::onRecvNmeaMessage);
         QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                          &NtripView::onRecvGnssLatlong);
     },
     nullptr},
};

} // namespace

view_rows services_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
