#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The RXM pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageRxmMeasX0 = 45,
    PageRxmMeasX1 = 46,
    PageRxmSvPos = 47,
    PageRxmSensor = 48
};
} // namespace

void MessageView::setupRxmPages() {}

void MessageView::onRxmMeasX(const RxmMeasX &msg)
{
    // Header byte 14 names the antenna: 0, or anything else for antenna 1.
    markReceived(reinterpret_cast<const uint8_t *>(&msg)[14] == 0 ? PageRxmMeasX0 : PageRxmMeasX1);
}

void MessageView::onRxmSvPos(const RxmSvPos &)
{
    markReceived(PageRxmSvPos);
}

void MessageView::onRxmSensor(const rxm_sensor &)
{
    markReceived(PageRxmSensor);
}

void connectMessageViewRxm(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastRxmMeasX, view, &MessageView::onRxmMeasX);
    QObject::connect(w.keobin, &KeobinParser::broadcastRxmSvPos, view, &MessageView::onRxmSvPos);
    QObject::connect(w.keobin, &KeobinParser::broadcastRxmSensor, view, &MessageView::onRxmSensor);
}
