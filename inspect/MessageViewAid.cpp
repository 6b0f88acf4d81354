#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The AID pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageAidIni = 69
};
} // namespace

void MessageView::setupAidPages() {}

void MessageView::onAidIni(const AidIni &)
{
    markReceived(PageAidIni);
}

void connectMessageViewAid(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastAidIni, view, &MessageView::onAidIni);
}
