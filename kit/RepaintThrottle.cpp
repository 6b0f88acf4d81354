#include "RepaintThrottle.h"

#include <QTimerEvent>
#include <QWidget>

RepaintThrottle::RepaintThrottle(QWidget *view, int intervalMs)
    : m_view(view), m_interval(intervalMs)
{
}

void RepaintThrottle::schedule()
{
    if (m_timer.isActive() || !m_view->isVisible())
        return;
    m_since.restart();
    m_timer.start(m_interval, this);
}

void RepaintThrottle::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    // The monotonic clock decides: a coarse timer may come a little early.
    const qint64 left = m_interval - m_since.elapsed();
    if (left > 0) {
        m_timer.start(int(left), this);
        return;
    }
    m_timer.stop();
    m_view->update();
}
