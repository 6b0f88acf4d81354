#include "MonotonicTimer.h"

#include <QElapsedTimer>

namespace {

MonotonicTimer::Source source = nullptr;

qint64 steadyNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

qint64 MonotonicTimer::now()
{
    return source ? source() : steadyNow();
}

void MonotonicTimer::setSource(Source s)
{
    source = s;
}
