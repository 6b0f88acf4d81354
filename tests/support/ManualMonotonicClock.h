#ifndef MANUALMONOTONICCLOCK_H
#define MANUALMONOTONICCLOCK_H

// The monotonic clock that throttles and pacers read (MonotonicTimer), moved
// by the test alone while an instance lives; the steady clock again after.
// It stands still at the steady clock's reading when made, so what was timed
// before goes on from where it was.

#include <QtGlobal>

class ManualMonotonicClock
{
public:
    ManualMonotonicClock();
    ~ManualMonotonicClock();
    ManualMonotonicClock(const ManualMonotonicClock &) = delete;
    ManualMonotonicClock &operator=(const ManualMonotonicClock &) = delete;

    static void advance(qint64 ms);
};

#endif // MANUALMONOTONICCLOCK_H
