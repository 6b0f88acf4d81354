#include "MonotonicTicker.h"

#include "MonotonicTimer.h"

#include <QObject>

void MonotonicTicker::start(QObject *owner)
{
    const qint64 now = MonotonicTimer::now();
    m_due = now + m_ms;
    arm(owner, now);
}

void MonotonicTicker::stop(QObject *owner)
{
    if (m_timerId)
        owner->killTimer(m_timerId);
    m_timerId = 0;
}

bool MonotonicTicker::fired(QObject *owner)
{
    const qint64 now = MonotonicTimer::now();
    const bool due = now >= m_due;
    if (due)
        m_due += m_ms * ((now - m_due) / m_ms + 1);
    arm(owner, now);
    return due;
}

void MonotonicTicker::arm(QObject *owner, qint64 now)
{
    stop(owner);
    // A coarse timer may come a little early; the clock then sends it back
    // for the rest.
    m_timerId = owner->startTimer(int(m_due - now), Qt::CoarseTimer);
}
