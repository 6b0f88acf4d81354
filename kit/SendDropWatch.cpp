#include "SendDropWatch.h"

bool SendDropWatch::run(const std::function<void()> &send)
{
    m_dropped = false;
    m_sending = true;
    send();
    m_sending = false;
    return !m_dropped;
}

void SendDropWatch::onDropped(LinkDown why)
{
    if (!m_sending)
        return;
    m_dropped = true;
    m_why = why;
}

bool SendDropWatch::tell(bool went)
{
    if (went) {
        m_told = false;
        return false;
    }
    if (m_told)
        return false;
    m_told = true;
    return true;
}
