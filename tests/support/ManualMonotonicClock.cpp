#include "ManualMonotonicClock.h"

#include "MonotonicTimer.h"

namespace {
qint64 monotonicNow = 0;
qint64 steppedClock()
{
    return monotonicNow;
}
} // namespace

ManualMonotonicClock::ManualMonotonicClock()
{
    monotonicNow = MonotonicTimer::now();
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
