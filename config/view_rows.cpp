/*
 * Holds a table of rows for three views, each pairing a factory with a function that wires the new
 * view to the rest of the program. That function gets the view as a plain QWidget and a
 * view_wiring that carries the window and the two parsers. What a view wants to send leaves as a
 * signal into the window, while decoded answers come back as broadcasts from the parsers.
 * config_view_rows() hands the table out.
 */
#include "CfgRfView.h"
#include "ConfigureView.h"
#include "FlashRamView.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "ShellWindow.h"
#include "view_row.h"

// The configuration view's row: its three signals to the window, the
// window's baud-rate answer, the parsers' answers that fill its pages, and
// the window's relay that presses Send on the current page. In this order,
// by signature, direct on the GUI thread.

namespace {

void connectConfigureView(const view_wiring &w, QWidget *v)
{
    // The row's function receives a plain QWidget; the typed pointer lets the compiler check the
    // member-pointer connections below.
    ConfigureView *view = view_as<ConfigureView>(v);
    NmeaParser *nmea = w.nmea;
    KeobinParser *keobin = w.keobin;
    // Qt drops these connections when either end is destroyed, so closing the view needs no
    // disconnecting here.
    QObject::connect(view, &ConfigureView::sendMessage, w.main, &ShellWindow::onSendSerialData);
    // qOverload names the parameter types, which ties this connection to the QString, int form
    // even if onStatusMessage has others.
    QObject::connect(view, &ConfigureView::showStatusMessage, w.main,
                     qOverload<QString, int>(&ShellWindow::onStatusMessage));
    QObject::connect(view, &ConfigureView::baudrateChanged, w.main,
                     &ShellWindow::onBaudrateChanged);
    // The question goes out here and the answer returns through the broadcast connected next;
    // without either one the view would ask and hear nothing.
    QObject::connect(view, &ConfigureView::pollSerialportBaudrate, w.main,
                     &ShellWindow::onPollSerialportBaudrate);
    QObject::connect(w.main, &ShellWindow::broadcastSerialportBaudrate, view,
                     &ConfigureView::onSerialportBaudrate);
    // Told when what it sent found no link, and where it says so.
    QObject::connect(w.main, &ShellWindow::broadcastSendDropped, view,
                     &ConfigureView::onSendDropped);
    // A file sending cut off by the port says how far it got.
    QObject::connect(w.main, &ShellWindow::broadcastSerialportClosed, view,
                     &ConfigureView::onSerialportClosed);
    // Changes of the link are pushed to the view as broadcasts, whereas figures it needs at a
    // given moment are pulled through the callbacks further down.
    QObject::connect(w.main, &ShellWindow::broadcastLinkDown, view, &ConfigureView::onLinkDown);
    QObject::connect(w.main, &ShellWindow::broadcastLinkNotTaking, view,
                     &ConfigureView::onLinkNotTaking);
    QObject::connect(w.main, &ShellWindow::broadcastServerAttemptEnded, view,
                     &ConfigureView::onServerAttemptEnded);
    // Copied out so that the lambdas hold the window's pointer by value; w is only a reference and
    // may be gone by the time they run.
    ShellWindow *main = w.main;
    // Each callback asks the window when it is called, so the view reads current figures and not a
    // copy from when it was opened. They are not Qt connections and are not cut when the window
    // goes, so the window must outlive the last call. Keep the order taken, gone, left: the three
    // look alike, and a swap may still compile.
    view->watchRoad([main] { return main->roadBlocksTaken(); },
                    [main] { return main->roadBlocksGone(); },
                    [main] { return main->roadBlocksLeft(); },
                    [main](quint64 number) { return main->dropRoadBlock(number); });
    view->watchRoadToServer([main] { return main->roadToServer(); });
    view->watchLinkVerdict([main] { return main->linkVerdictPending(); });
    // Round trip first, then quiet time; both are plain millisecond figures, so the compiler may
    // not notice a swap.
    view->watchServerAnswers([main] { return main->linkRoundTripMs(); },
                             [main] { return main->linkQuietMs(); });
    // This one runs the other way: the view calls it to tell the window that a retune has started,
    // and gets nothing back.
    view->watchRetune([main] { main->onRetuneStarted(); });
    QObject::connect(nmea, &NmeaParser::broadcastConstellMode, view,
                     &ConfigureView::onConstellMode);
    QObject::connect(nmea, &NmeaParser::broadcastSignalMask, view, &ConfigureView::onSignalMask);
    QObject::connect(nmea, &NmeaParser::broadcastGnssCodeVersion, view,
                     &ConfigureView::onGnssCodeVersion);
    QObject::connect(nmea, &NmeaParser::broadcastBootloaderVersion, view,
                     &ConfigureView::onBootloaderVersion);
    QObject::connect(nmea, &NmeaParser::broadcastHardwareType, view,
                     &ConfigureView::onHardwareType);
    QObject::connect(nmea, &NmeaParser::broadcastChipId, view, &ConfigureView::onChipId);
    QObject::connect(nmea, &NmeaParser::broadcastSendFileAck, view, &ConfigureView::onSendFileAck);
    // The rate reported over NMEA has its own slot, apart from the window's port rate, which lands
    // in onSerialportBaudrate.
    QObject::connect(nmea, &NmeaParser::broadcastBaudrate, view, &ConfigureView::onNmeaBaudrate);
    QObject::connect(nmea, &NmeaParser::broadcastDynamicModel, view,
                     &ConfigureView::onDynamicModel);
    QObject::connect(nmea, &NmeaParser::broadcastFixFreq, view, &ConfigureView::onFixFreq);
    QObject::connect(nmea, &NmeaParser::broadcastNmeaVersion, view, &ConfigureView::onNmeaVersion);
    QObject::connect(nmea, &NmeaParser::broadcastNmeaSensFreq, view,
                     &ConfigureView::onNmeaSensFreq);
    QObject::connect(keobin, &KeobinParser::broadcastCfgPrt, view, &ConfigureView::onCfgPrt);
    QObject::connect(keobin, &KeobinParser::broadcastCfgTp, view, &ConfigureView::onCfgTp);
    QObject::connect(keobin, &KeobinParser::broadcastCfgTMode, view, &ConfigureView::onCfgTMode);
    QObject::connect(keobin, &KeobinParser::broadcastCfgNavX, view, &ConfigureView::onCfgNavX);
    QObject::connect(keobin, &KeobinParser::broadcastAckNAck, view, &ConfigureView::onAckNAck);
    QObject::connect(keobin, &KeobinParser::broadcastAckAck, view, &ConfigureView::onAckAck);
    QObject::connect(keobin, &KeobinParser::broadcastCfgRestart, view,
                     &ConfigureView::onCfgRestart);
    QObject::connect(keobin, &KeobinParser::broadcastCfgTpx, view, &ConfigureView::onCfgTpx);
    QObject::connect(keobin, &KeobinParser::broadcastCfgSys, view, &ConfigureView::onCfgSys);
    QObject::connect(keobin, &KeobinParser::broadcastCfgWnRef, view, &ConfigureView::onCfgWnRef);
    QObject::connect(keobin, &KeobinParser::broadcastCfgNavLmt, view, &ConfigureView::onCfgNavLmt);
    QObject::connect(keobin, &KeobinParser::broadcastCfgTpGrp, view, &ConfigureView::onCfgTpGrp);
    QObject::connect(keobin, &KeobinParser::broadcastCfgSat, view, &ConfigureView::onCfgSat);
    // The reboot test's automatic configuration presses Send through this
    // relay while both views are open; Send is the view's private slot.
    QObject::connect(w.main, SIGNAL(sendConfigureMessage()), view,
                     SLOT(on_pushButtonSend_clicked()));
}

// The last entry is null in all three rows. The wiring functions keep no state and take everything
// from their arguments, so a row can serve again when its view is opened anew.
const view_row rows[] = {
    {6, "ConfigureView", make_view<ConfigureView>, connectConfigureView, nullptr},
    {15, "FlashRamView", make_view<FlashRamView>,
     [](const view_wiring &w, QWidget *v) {
         FlashRamView *view = view_as<FlashRamView>(v);
         QObject::connect(view, &FlashRamView::sendMessage, w.main, &ShellWindow::onSendSerialData);
         // Requests leave through the window, but replies come straight from the parser, one
         // broadcast for each memory.
         QObject::connect(w.keobin, &KeobinParser::broadcastMonFlash, view,
                          &FlashRamView::onFlashData);
         QObject::connect(w.keobin, &KeobinParser::broadcastMonBRam, view,
                          &FlashRamView::onBRamData);
     },
     nullptr},
    // The register view's answer slots are private: connected by signature.
    {22, "CfgRfView", make_view<CfgRfView>,
     [](const view_wiring &w, QWidget *v) {
         // Matched by text at run time: signal and slot must spell their parameter lists as
         // declared. A mismatch still compiles; Qt then only logs a warning and leaves the slot
         // unconnected.
         QObject::connect(w.keobin, SIGNAL(broadcastCfgRf(cfg_rf, int)), v,
                          SLOT(onCfgRf(cfg_rf, int)));
         QObject::connect(w.keobin, SIGNAL(broadcastCfgAna(cfg_rf, int)), v,
                          SLOT(onCfgAna(cfg_rf, int)));
         // v can stay a QWidget here, as the lookup goes through its meta-object, which knows the
         // real class.
         QObject::connect(v, SIGNAL(sendSerialData(QByteArray)), w.main,
                          SLOT(onSendSerialData(QByteArray)));
     },
     nullptr},
};

} // namespace

view_rows config_view_rows()
{
    // The table has static storage, so the pointer stays valid after the return, and the count
    // follows the array when a row is added.
    return {rows, int(sizeof rows / sizeof rows[0])};
}
