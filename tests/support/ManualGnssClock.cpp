#include "ManualGnssClock.h"

#include "gnss_clock.h"

namespace {
qint64 manualNow = 0;
int64_t manualClock()
{
    return manualNow;
}
} // namespace

ManualGnssClock::ManualGnssClock(qint64 ms)
{
    manualNow = ms;
    gnss_set_clock(manualClock);
}

ManualGnssClock::~ManualGnssClock()
{
    gnss_set_clock(nullptr);
}

void ManualGnssClock::set(qint64 ms)
{
    manualNow = ms;
}
