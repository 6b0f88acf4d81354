#include "ManualMonotonicClock.h"

#include "MonotonicTimer.h"

namespace {
qint64 monotonicNow = 0;
qint64 steppedClock()
{
    return monotonicNow;
}
} // namespace

ManualMonotonicClock::ManualMonotonicClock(qint64 ms)
{
    monotonicNow = ms;
    MonotonicTimer::setSource(steppedClock);
}

ManualMonotonicClock::~ManualMonotonicClock()
{
    MonotonicTimer::setSource(nullptr);
}

void ManualMonotonicClock::advance(qint64 ms)
{
    monotonicNow += ms;
}
