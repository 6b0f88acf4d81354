#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The TIM pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageTimTp = 41,
    PageTimDtSys = 42
};
} // namespace

void MessageView::setupTimPages() {}

void MessageView::onTimTp(const TimTp &)
{
    markReceived(PageTimTp);
}

void MessageView::onTimDtSys(const tim_dtsys &)
{
    markReceived(PageTimDtSys);
}

void connectMessageViewTim(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastTimTp, view, &MessageView::onTimTp);
    QObject::connect(w.keobin, &KeobinParser::broadcastTimDtSys, view, &MessageView::onTimDtSys);
}
