#ifndef SENDDROPWATCH_H
#define SENDDROPWATCH_H

#include <functional>

// Tells a view whether bytes it handed to the window found a link: the
// window says so by its dropped signal, in the same call, and the view
// passes that on to dropped(). A closed port is to be told once until bytes
// get through again, not for every piece that finds it closed.
class SendDropWatch
{
public:
    // Runs hand, which gives bytes to the window; false when they were
    // dropped.
    bool send(const std::function<void()> &hand);
    void dropped()
    {
        if (m_sending)
            m_dropped = true;
    }
    // After a failed send: true only for the first since bytes last got
    // through, or since rearm().
    bool firstOfSpell();
    void rearm() { m_told = false; }

private:
    bool m_sending = false;
    bool m_dropped = false;
    bool m_told = false;
};

#endif // SENDDROPWATCH_H
