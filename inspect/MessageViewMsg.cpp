#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The MSG pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageMsgBdsUtc = 53,
    PageMsgBdsIon = 54,
    PageMsgBdsEph = 55,
    PageMsgGpsUtc = 56,
    PageMsgGpsIon = 57,
    PageMsgGpsEph = 58,
    PageMsgGlnEph = 59,
    PageMsgSfGps = 60,
    PageMsgSfBds = 61,
    PageMsgSfGln = 62
};
} // namespace

void MessageView::setupMsgPages() {}

void MessageView::onMsgBdsUtc(const MsgGnssUtc &)
{
    markReceived(PageMsgBdsUtc);
}

void MessageView::onMsgBdsIon(const MsgGnssIon &)
{
    markReceived(PageMsgBdsIon);
}

void MessageView::onMsgBdsEph(const MsgBdsEph &)
{
    markReceived(PageMsgBdsEph);
}

void MessageView::onMsgGpsUtc(const MsgGnssUtc &)
{
    markReceived(PageMsgGpsUtc);
}

void MessageView::onMsgGpsIon(const MsgGnssIon &)
{
    markReceived(PageMsgGpsIon);
}

void MessageView::onMsgGpsEph(const MsgGpsEph &)
{
    markReceived(PageMsgGpsEph);
}

void MessageView::onMsgGlnEph(const MsgGlnEph &)
{
    markReceived(PageMsgGlnEph);
}

void MessageView::onMsgSfGps(const msg_sfgps &)
{
    markReceived(PageMsgSfGps);
}

void MessageView::onMsgSfBds(const msg_sfbds &)
{
    markReceived(PageMsgSfBds);
}

void MessageView::onMsgSfGln(const msg_sfgln &)
{
    markReceived(PageMsgSfGln);
}

void connectMessageViewMsg(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgBdsUtc, view, &MessageView::onMsgBdsUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgBdsIon, view, &MessageView::onMsgBdsIon);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgBdsEph, view, &MessageView::onMsgBdsEph);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGpsUtc, view, &MessageView::onMsgGpsUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGpsIon, view, &MessageView::onMsgGpsIon);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGpsEph, view, &MessageView::onMsgGpsEph);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGlnEph, view, &MessageView::onMsgGlnEph);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgSfGps, view, &MessageView::onMsgSfGps);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgSfBds, view, &MessageView::onMsgSfBds);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgSfGln, view, &MessageView::onMsgSfGln);
}
