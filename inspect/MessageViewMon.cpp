#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The MON pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageMonVer = 64,
    PageMonHw = 65,
    PageMonVer1 = 66,
    PageMonCwi = 67
};
} // namespace

void MessageView::setupMonPages() {}

void MessageView::onMonVer(const MonVer &)
{
    markReceived(PageMonVer);
}

void MessageView::onMonHw(const MonHw &)
{
    markReceived(PageMonHw);
}

void MessageView::onMonVer1(const mon_ver1 &)
{
    markReceived(PageMonVer1);
}

void MessageView::onMonCwi(const mon_cwi &)
{
    markReceived(PageMonCwi);
}

void connectMessageViewMon(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastMonVer, view, &MessageView::onMonVer);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonHw, view, &MessageView::onMonHw);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonVer1, view, &MessageView::onMonVer1);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonCwi, view, &MessageView::onMonCwi);
}
