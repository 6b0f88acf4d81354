#ifndef MONOTONICTICKER_H
#define MONOTONICTICKER_H

#include <QtGlobal>

class QObject;

// A steady tick on an object's own timer, judged on the monotonic clock
// (MonotonicTimer) like MonotonicDelay: the timer only wakes the object, the
// clock says whether the next tick is due, so a test that steps the clock
// decides when it is. Ticks keep their phase from the start; ticks missed
// while the object was held up come as one.
class MonotonicTicker
{
public:
    explicit MonotonicTicker(int ms) : m_ms(ms) {}

    // The first tick one period from now.
    void start(QObject *owner);
    void stop(QObject *owner);
    // Whether a timer event of owner's is this ticker's.
    bool owns(int timerId) const { return timerId != 0 && timerId == m_timerId; }
    // For this ticker's timer event: true when a tick is due, false while
    // the rest of the period is waited out.
    bool fired(QObject *owner);

private:
    void arm(QObject *owner, qint64 now);

    int m_ms;
    int m_timerId = 0;
    qint64 m_due = 0; // ms on the monotonic clock
};

#endif // MONOTONICTICKER_H
