#ifndef MANUALMONOTONICCLOCK_H
#define MANUALMONOTONICCLOCK_H

// The monotonic clock that throttles and pacers read (MonotonicTimer), moved
// by the test alone while an instance lives; the steady clock again after.

#include <QtGlobal>

class ManualMonotonicClock
{
public:
    explicit ManualMonotonicClock(qint64 ms = 1000000);
    ~ManualMonotonicClock();
    ManualMonotonicClock(const ManualMonotonicClock &) = delete;
    ManualMonotonicClock &operator=(const ManualMonotonicClock &) = delete;

    static void advance(qint64 ms);
};

#endif // MANUALMONOTONICCLOCK_H
