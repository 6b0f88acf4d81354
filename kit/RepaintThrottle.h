#ifndef REPAINTTHROTTLE_H
#define REPAINTTHROTTLE_H

#include "MonotonicTimer.h"

#include <QBasicTimer>
#include <QObject>

class QWidget;

// Repaints a view from its latest state at most once per interval, however
// often new data arrives: a receiver publishes several satellite tables per
// epoch, each in a read of its own, and a repaint per table would cost far
// more than the eye can use. A hidden view is not repainted at all; showing
// it paints it anyway.
class RepaintThrottle : public QObject
{
public:
    explicit RepaintThrottle(QWidget *view, int intervalMs = 100);

    // New data: repaint when the interval is up.
    void schedule();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QWidget *m_view;
    int m_interval;
    QBasicTimer m_timer;
    // Since the first data the coming repaint shows; the timer only wakes
    // the throttle to look at it.
    MonotonicTimer m_since;
};

#endif // REPAINTTHROTTLE_H
