/*
 * A send during which dropped() is called fails; one without it re-arms firstOfSpell() for the
 * next failure.
 */
#include "SendDropWatch.h"

bool SendDropWatch::send(const std::function<void()> &hand)
{
    m_dropped = false;
    m_sending = true;
    hand();
    m_sending = false;
    if (m_dropped)
        return false;
    m_told = false;
    return true;
}

bool SendDropWatch::firstOfSpell()
{
    if (m_told)
        return false;
    m_told = true;
    return true;
}
