#include "RepaintThrottle.h"

#include <QTimerEvent>
#include <QWidget>

RepaintThrottle::RepaintThrottle(QWidget *view, int intervalMs)
    : m_view(view), m_interval(intervalMs)
{
}

void RepaintThrottle::schedule()
{
    if (!m_timer.isActive() && m_view->isVisible())
        m_timer.start(m_interval, this);
}

void RepaintThrottle::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    m_timer.stop();
    m_view->update();
}
