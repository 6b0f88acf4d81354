#ifndef MESSAGE_VIEW_WIRING_H
#define MESSAGE_VIEW_WIRING_H

// The view factory's connections of the message view, one function per
// message class, each beside that class's display slots.

class MessageView;
struct view_wiring;

void connectMessageViewNmea(const view_wiring &w, MessageView *view);
void connectMessageViewNav(const view_wiring &w, MessageView *view);
void connectMessageViewNav2(const view_wiring &w, MessageView *view);
void connectMessageViewTim(const view_wiring &w, MessageView *view);
void connectMessageViewRxm(const view_wiring &w, MessageView *view);
void connectMessageViewAck(const view_wiring &w, MessageView *view);
void connectMessageViewMsg(const view_wiring &w, MessageView *view);
void connectMessageViewMon(const view_wiring &w, MessageView *view);
void connectMessageViewAid(const view_wiring &w, MessageView *view);

#endif // MESSAGE_VIEW_WIRING_H
