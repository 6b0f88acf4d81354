#ifndef MONOTONICDELAY_H
#define MONOTONICDELAY_H

#include "MonotonicTimer.h"

class QObject;

// A one-shot delay on an object's own timer, judged on the monotonic clock
// (MonotonicTimer): the timer only wakes the object, the clock says whether
// the delay is up, so a test that steps the clock decides when it is. A
// coarse timer that comes a little early is armed again for the rest.
class MonotonicDelay
{
public:
    explicit MonotonicDelay(int ms) : m_ms(ms) {}

    // Starts the delay afresh, dropping one under way.
    void start(QObject *owner);
    // The same for a delay of ms from now on.
    void start(QObject *owner, int ms)
    {
        m_ms = ms;
        start(owner);
    }
    void stop(QObject *owner);
    bool isActive() const { return m_timerId != 0; }
    // Whether a timer event of owner's is this delay's.
    bool owns(int timerId) const { return timerId != 0 && timerId == m_timerId; }
    // For this delay's timer event: true once the delay is up (it has then
    // ended), false while the rest is waited out.
    bool fired(QObject *owner);

private:
    int m_ms;
    int m_timerId = 0;
    MonotonicTimer m_clock;
};

#endif // MONOTONICDELAY_H
