#ifndef MANUALGNSSCLOCK_H
#define MANUALGNSSCLOCK_H

// The wall clock that caches and satellite tables read (gnss_clock_now_ms),
// set by the test while an instance lives; the system clock again after.

#include <QtGlobal>

class ManualGnssClock
{
public:
    explicit ManualGnssClock(qint64 ms = 1700000000000);
    ~ManualGnssClock();
    ManualGnssClock(const ManualGnssClock &) = delete;
    ManualGnssClock &operator=(const ManualGnssClock &) = delete;

    static void set(qint64 ms);
};

#endif // MANUALGNSSCLOCK_H
