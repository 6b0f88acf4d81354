#include "ChipTdView.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "PPSTestView.h"
#include "RebootTestView.h"
#include "ShellWindow.h"
#include "view_row.h"

namespace {

// The reboot test reaches the receiver only through the window: it sends,
// has the port's buffers and both readers cleared, polls the port, and
// feeds the window's relays to the AGNSS and configuration views.
void connectRebootTest(const view_wiring &w, QWidget *v)
{
    RebootTestView *view = view_as<RebootTestView>(v);
    QObject::connect(view, &RebootTestView::sendMessage, w.main, &ShellWindow::onSendSerialData);
    QObject::connect(view, &RebootTestView::discardSerialportInput, w.main,
                     &ShellWindow::onDiscardSerialPortInput);
    QObject::connect(view, &RebootTestView::resetReaders, w.main, &ShellWindow::onResetReaders);
    QObject::connect(view, &RebootTestView::pollSerialportIsOpen, w.main,
                     &ShellWindow::onPollSerialportIsOpen);
    QObject::connect(view, &RebootTestView::openAGNSS, w.main, &ShellWindow::onOpenAGNSS);
    QObject::connect(view, &RebootTestView::requestAGNSS, w.main, &ShellWindow::requestAGNSS);
    QObject::connect(w.main, &ShellWindow::broadcastSerialportIsOpen, view,
                     &RebootTestView::onSerialportIsOpen);
    QObject::connect(w.main, &ShellWindow::broadcastSendDropped, view,
                     &RebootTestView::onSendDropped);
    QObject::connect(w.nmea, &NmeaParser::broadcastGnssLatlong, view,
                     &RebootTestView::onGnssLatlong);
    QObject::connect(w.nmea, &NmeaParser::broadcastGnssLocation, view,
                     &RebootTestView::onGnssLocation);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaMessage, view,
                     &RebootTestView::onNmeaMessage);
    QObject::connect(w.keobin, &KeobinParser::broadcastGnssLatlong, view,
                     &RebootTestView::onGnssLatlong);
    QObject::connect(w.keobin, &KeobinParser::broadcastGnssLocation, view,
                     &RebootTestView::onGnssLocation);
    QObject::connect(view, qOverload<QString, int>(&RebootTestView::sendStatusMessage), w.main,
                     qOverload<QString, int>(&ShellWindow::onStatusMessage));
    QObject::connect(view, &RebootTestView::sendAutoConfig, w.main,
                     &ShellWindow::sendConfigureMessage);
}

// The 1PPS view only listens to the time-pulse sentences.
void connectPpsTest(const view_wiring &w, QWidget *v)
{
    QObject::connect(w.nmea, &NmeaParser::broadcast1PPS, view_as<PPSTestView>(v),
                     &PPSTestView::on1PPS);
}

// The chip report neither receives receiver data nor sends anything.
const view_row rows[] = {
    {12, "RebootTestView", make_view<RebootTestView>, connectRebootTest, nullptr},
    {13, "PPSTestView", make_view<PPSTestView>, connectPpsTest, nullptr},
    {16, "ChipTdView", make_view<ChipTdView>, [](const view_wiring &, QWidget *) {}, nullptr},
};

} // namespace

view_rows diagnostics_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
