#include "MonotonicDelay.h"

#include <QObject>

void MonotonicDelay::start(QObject *owner)
{
    stop(owner);
    m_clock.restart();
    m_timerId = owner->startTimer(m_ms, Qt::CoarseTimer);
}

void MonotonicDelay::stop(QObject *owner)
{
    if (m_timerId)
        owner->killTimer(m_timerId);
    m_timerId = 0;
}

bool MonotonicDelay::fired(QObject *owner)
{
    stop(owner);
    const qint64 left = m_ms - m_clock.elapsed();
    if (left > 0) {
        m_timerId = owner->startTimer(int(left), Qt::CoarseTimer);
        return false;
    }
    return true;
}
