#ifndef SENDDROPWATCH_H
#define SENDDROPWATCH_H

#include "link_down.h"

#include <functional>

// Tells a view whether the bytes it just handed to the window reached a
// link. The window reports every block that no link took, whoever sent it;
// only those reported while the view's own send is under way count.
class SendDropWatch
{
public:
    // Runs send, which emits the view's bytes to the window; true when the
    // window took them all.
    bool run(const std::function<void()> &send);
    // For the window's report of a dropped block.
    void onDropped(LinkDown why = LinkDown::PortClosed);
    // Which link failed the last send that was dropped.
    LinkDown why() const { return m_why; }
    // Whether a drop is to be told: the first of a spell is, the rest are
    // not until a send has gone through again.
    bool tell(bool went);
    // A new send of the view's own starts a new spell: its first drop is
    // told again.
    void rearm() { m_told = false; }

private:
    bool m_sending = false;
    bool m_dropped = false;
    bool m_told = false;
    LinkDown m_why = LinkDown::PortClosed;
};

#endif // SENDDROPWATCH_H
