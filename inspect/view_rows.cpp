#include "MessageView.h"
#include "ShellWindow.h"
#include "message_view_wiring.h"
#include "view_row.h"

// Each row makes its view without a parent and connects it by signature,
// direct on the GUI thread; the connections end with the view.

namespace {

const view_row rows[] = {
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
};

} // namespace

view_rows inspect_view_rows()
{
    return {rows, int(sizeof rows / sizeof rows[0])};
}
