#include "DebugView.h"
#include "HexView.h"
#include "KeobinParser.h"
#include "MessageView.h"
#include "NmeaParser.h"
#include "NmeaView.h"
#include "ShellWindow.h"
#include "message_view_wiring.h"
#include "view_row.h"

namespace {

const view_row rows[] = {
    {0, "NmeaView", make_view<NmeaView>,
     [](const view_wiring &w, QWidget *v) {
         NmeaView *view = view_as<NmeaView>(v);
         QObject::connect(w.nmea, &NmeaParser::broadcastNmeaMessage, view,
                          &NmeaView::onNmeaMessage);
         QObject::connect(w.nmea, &NmeaParser::broadcastNmeaChecksumError, view,
                          &NmeaView::onNmeaChecksumError);
         QObject::connect(w.keobin, &KeobinParser::broadcastKeobinMessage, view,
                          &NmeaView::onKeobinMessage);
     },
     nullptr},
    {1, "HexView", make_view<HexView>,
     [](const view_wiring &w, QWidget *v) {
         QObject::connect(w.keobin, &KeobinParser::broadcastKeobinMessage, view_as<HexView>(v),
                          &HexView::onKeobinMessage);
     },
     nullptr},
    {8, "MessageView", make_view<MessageView>,
     [](const view_wiring &w, QWidget *v) {
         MessageView *view = view_as<MessageView>(v);
         connectMessageViewNmea(w, view);
         connectMessageViewNav(w, view);
         connectMessageViewNav2(w, view);
         connectMessageViewTim(w, view);
         connectMessageViewRxm(w, view);
         connectMessageViewAck(w, view);
         connectMessageViewMsg(w, view);
         connectMessageViewMon(w, view);
         connectMessageViewAid(w, view);
         QObject::connect(view, &MessageView::sendMessage, w.main, &ShellWindow::onSendSerialData);
     },
     nullptr},
    // Live blocks and replay chunks alike.
    {11, "DebugView", make_view<DebugView>,
     [](const view_wiring &w, QWidget *v) {
         DebugView *view = view_as<DebugView>(v);
         QObject::connect(w.main, &ShellWindow::broadcastSerialData, view, &DebugView::onData);
         QObject::connect(w.main, &ShellWindow::broadcastReplayData, view, &DebugView::onData);
     },
     nullptr},
};

} // namespace

view_rows inspect_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
