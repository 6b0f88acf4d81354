/*
 * Lists the views as a table, with the code that makes and connects them. A row holds a number, a
 * name, a function that makes the widget, one that connects it, and a last step that may be null.
 * The connecting functions get the parsers and the shell window through a view_wiring and the new
 * view as a plain QWidget. After that, data reaches the views through Qt signals from the parsers
 * and the shell, and MessageView and PackageView also signal back to the shell. inspect_view_rows
 * gives out the table with its length.
 */
#include "DebugView.h"
#include "HexView.h"
#include "KeobinParser.h"
#include "MessageView.h"
#include "NmeaParser.h"
#include "NmeaView.h"
#include "PackageView.h"
#include "ShellWindow.h"
#include "message_view_wiring.h"
#include "view_row.h"

namespace {

// The number in a row is not its place in the array: the row at index 2 carries 8, the one at
// index 4 carries 14. The lambdas capture nothing, so whatever a connecting step needs has to come
// in through w or v.
const view_row rows[] = {
    {0, "NmeaView", make_view<NmeaView>,
     [](const view_wiring &w, QWidget *v) {
         // v arrives as a bare QWidget, so the class named here must be the one make_view names in
         // the same row. Change both together when a row is copied for another view.
         NmeaView *view = view_as<NmeaView>(v);
         // Connections like these must be made once per widget. None of them asks for
         // Qt::UniqueConnection, so a second run over the same widget would add a second set, and
         // the slots would run twice per message. No disconnecting is needed: Qt drops a
         // connection when the object at either end is destroyed.
         QObject::connect(w.nmea, &NmeaParser::broadcastNmeaMessage, view,
                          &NmeaView::onNmeaMessage);
         QObject::connect(w.nmea, &NmeaParser::broadcastNmeaChecksumError, view,
                          &NmeaView::onNmeaChecksumError);
         // The same signal also feeds HexView below. The two connections are independent, so
         // either view can exist without the other.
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
         // The connections of this view are split by message group into helpers from
         // message_view_wiring.h. A group whose helper is not called here is not connected by this
         // row.
         connectMessageViewNmea(w, view);
         connectMessageViewNav(w, view);
         connectMessageViewNav2(w, view);
         connectMessageViewTim(w, view);
         connectMessageViewRxm(w, view);
         connectMessageViewAck(w, view);
         connectMessageViewMsg(w, view);
         connectMessageViewMon(w, view);
         connectMessageViewAid(w, view);
         // This one runs the other way: the view is the sender, and what it wants sent goes out
         // through the shell rather than straight to a port.
         QObject::connect(view, &MessageView::sendMessage, w.main, &ShellWindow::onSendSerialData);
     },
     nullptr},
    // Live blocks and replay chunks alike.
    {11, "DebugView", make_view<DebugView>,
     [](const view_wiring &w, QWidget *v) {
         DebugView *view = view_as<DebugView>(v);
         // Both signals end in the same slot, so the arguments of both must fit onData; the
         // compiler checks this because the members are named by address.
         QObject::connect(w.main, &ShellWindow::broadcastSerialData, view, &DebugView::onData);
         QObject::connect(w.main, &ShellWindow::broadcastReplayData, view, &DebugView::onData);
     },
     nullptr},
    // The package log: the send road's bytes, and the incoming messages it
    // describes. MON-VER, MON-HW, CFG-MSG and incoming MSG-GLNEPH give no line.
    {14, "PackageView", make_view<PackageView>,
     [](const view_wiring &w, QWidget *v) {
         PackageView *view = view_as<PackageView>(v);
         QObject::connect(w.main, &ShellWindow::broadcastSendToReceiver, view,
                          &PackageView::sendToReceiver);
         // qOverload picks the form of onStatusMessage that takes a QString and an int. With
         // several forms, the bare member address would not tell connect which one is meant.
         QObject::connect(view, &PackageView::showStatusMessage, w.main,
                          qOverload<QString, int>(&ShellWindow::onStatusMessage));
         // A pointer to const is enough here, since connect takes its sender as const.
         const NmeaParser *n = w.nmea;
         QObject::connect(n, &NmeaParser::broadcastNmeaGGA, view, &PackageView::recvNmeaGGA);
         QObject::connect(n, &NmeaParser::broadcastNmeaGLL, view, &PackageView::recvNmeaGLL);
         QObject::connect(n, &NmeaParser::broadcastNmeaGSA, view, &PackageView::recvNmeaGSA);
         QObject::connect(n, &NmeaParser::broadcastNmeaGSV, view, &PackageView::recvNmeaGSV);
         QObject::connect(n, &NmeaParser::broadcastNmeaRMC, view, &PackageView::recvNmeaRMC);
         QObject::connect(n, &NmeaParser::broadcastNmeaVTG, view, &PackageView::recvNmeaVTG);
         QObject::connect(n, &NmeaParser::broadcastNmeaZDA, view, &PackageView::recvNmeaZDA);
         QObject::connect(n, &NmeaParser::broadcastNmeaDHV, view, &PackageView::recvNmeaDHV);
         QObject::connect(n, &NmeaParser::broadcastNmeaGST, view, &PackageView::recvNmeaGST);
         QObject::connect(n, &NmeaParser::broadcastNmeaTXT, view, &PackageView::recvNmeaTXT);
         QObject::connect(n, &NmeaParser::broadcastNmeaPKEO, view, &PackageView::recvNmeaPKEO);
         QObject::connect(n, &NmeaParser::broadcastNmeaUnknown, view,
                          &PackageView::recvNmeaUnknown);
         QObject::connect(n, &NmeaParser::broadcastNmeaLength, view, &PackageView::onNmeaLength);
         const KeobinParser *k = w.keobin;
         // The list is kept by hand: a signal added to the parser does not reach this view until
         // it gets a line here. The order of the lines has no effect on the log, because no signal
         // is listed twice; entries follow the order in which the parsers emit.
         QObject::connect(k, &KeobinParser::broadcastNavStatus, view, &PackageView::recvNavStatus);
         QObject::connect(k, &KeobinParser::broadcastNavDop, view, &PackageView::recvNavDop);
         QObject::connect(k, &KeobinParser::broadcastNavSol, view, &PackageView::recvNavSol);
         QObject::connect(k, &KeobinParser::broadcastNavPv, view, &PackageView::recvNavPv);
         QObject::connect(k, &KeobinParser::broadcastNavTimeUtc, view,
                          &PackageView::recvNavTimeUtc);
         QObject::connect(k, &KeobinParser::broadcastNavClock, view, &PackageView::recvNavClock);
         QObject::connect(k, &KeobinParser::broadcastNavGpsInfo, view,
                          &PackageView::recvNavGpsInfo);
         QObject::connect(k, &KeobinParser::broadcastNavBdsInfo, view,
                          &PackageView::recvNavBdsInfo);
         QObject::connect(k, &KeobinParser::broadcastNavGlnInfo, view,
                          &PackageView::recvNavGlnInfo);
         QObject::connect(k, &KeobinParser::broadcastNavImuAtt, view, &PackageView::recvNavImuAtt);
         QObject::connect(k, &KeobinParser::broadcastTimTp, view, &PackageView::recvTimTp);
         QObject::connect(k, &KeobinParser::broadcastRxmMeasX, view, &PackageView::recvRxmMeasX);
         QObject::connect(k, &KeobinParser::broadcastRxmSvPos, view, &PackageView::recvRxmSvPos);
         QObject::connect(k, &KeobinParser::broadcastRxmSensor, view, &PackageView::recvRxmSensor);
         QObject::connect(k, &KeobinParser::broadcastAckNAck, view, &PackageView::recvAckNAck);
         QObject::connect(k, &KeobinParser::broadcastAckAck, view, &PackageView::recvAckAck);
         QObject::connect(k, &KeobinParser::broadcastMsgBdsUtc, view, &PackageView::recvMsgBdsUtc);
         QObject::connect(k, &KeobinParser::broadcastMsgBdsIon, view, &PackageView::recvMsgBdsIon);
         QObject::connect(k, &KeobinParser::broadcastMsgBdsEph, view, &PackageView::recvMsgBdsEph);
         QObject::connect(k, &KeobinParser::broadcastMsgGpsUtc, view, &PackageView::recvMsgGpsUtc);
         QObject::connect(k, &KeobinParser::broadcastMsgGpsIon, view, &PackageView::recvMsgGpsIon);
         QObject::connect(k, &KeobinParser::broadcastMsgGpsEph, view, &PackageView::recvMsgGpsEph);
         QObject::connect(k, &KeobinParser::broadcastCfgPrt, view, &PackageView::recvCfgPrt);
         QObject::connect(k, &KeobinParser::broadcastCfgTp, view, &PackageView::recvCfgTp);
         QObject::connect(k, &KeobinParser::broadcastCfgTMode, view, &PackageView::recvCfgTMode);
         QObject::connect(k, &KeobinParser::broadcastCfgNavX, view, &PackageView::recvCfgNavX);
         QObject::connect(k, &KeobinParser::broadcastCfgQuery, view, &PackageView::recvCfgQuery);
         QObject::connect(k, &KeobinParser::broadcastKeobinUnknown, view,
                          &PackageView::recvKeobinUnknown);
         QObject::connect(k, &KeobinParser::broadcastKeobinLength, view,
                          &PackageView::onKeobinLength);
         QObject::connect(k, &KeobinParser::broadcastAidIni, view, &PackageView::recvAidIni);
     },
     [](const view_wiring &w, QWidget *v) {
         // Gives the view an object to hold instead of a connection, by writing its serialPort
         // member directly. The value is whatever serialPortObject returns at this moment, so the
         // step would have to run again if the shell came to return another object.
         view_as<PackageView>(v)->serialPort = w.main->serialPortObject();
     }},
};

} // namespace

view_rows inspect_view_rows()
{
    // The count comes from the array itself, now 5, so a new row needs no change here. This works
    // because rows is an array in this scope and not a pointer. The table has static storage and
    // stays valid for the whole run.
    return {rows, int(sizeof rows / sizeof rows[0])};
}
