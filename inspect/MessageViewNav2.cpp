#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The NAV2 pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageNav2Dop = 33,
    PageNav2Sol = 34,
    PageNav2Pvh = 35,
    PageNav2Sat = 36,
    PageNav2TimeUtc = 37,
    PageNav2Clk = 38,
    PageNav2Tp = 39
};
} // namespace

void MessageView::setupNav2Pages() {}

void MessageView::onNav2Dop(const nav2_dop &)
{
    markReceived(PageNav2Dop);
}

void MessageView::onNav2Sol(const nav2_sol &)
{
    markReceived(PageNav2Sol);
}

void MessageView::onNav2Pvh(const nav2_pvh &)
{
    markReceived(PageNav2Pvh);
}

void MessageView::onNav2Sat(const nav2_sat &)
{
    markReceived(PageNav2Sat);
}

void MessageView::onNav2TimeUtc(const nav2_timeutc &)
{
    markReceived(PageNav2TimeUtc);
}

void MessageView::onNav2Clk(const nav2_clock &)
{
    markReceived(PageNav2Clk);
}

void MessageView::onNav2Tp(const nav2_tp &)
{
    markReceived(PageNav2Tp);
}

void connectMessageViewNav2(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Dop, view, &MessageView::onNav2Dop);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Sol, view, &MessageView::onNav2Sol);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Pvh, view, &MessageView::onNav2Pvh);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Sat, view, &MessageView::onNav2Sat);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2TimeUtc, view,
                     &MessageView::onNav2TimeUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Clk, view, &MessageView::onNav2Clk);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Tp, view, &MessageView::onNav2Tp);
}
