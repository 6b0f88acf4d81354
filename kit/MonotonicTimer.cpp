#include "MonotonicTimer.h"

#include <QElapsedTimer>

namespace {

MonotonicTimer::Source source = nullptr;

qint64 steadyNowNs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

} // namespace

qint64 MonotonicTimer::now()
{
    return source ? source() : steadyNowNs() / 1000000;
}

qint64 MonotonicTimer::nowNs()
{
    return source ? source() * 1000000 : steadyNowNs();
}

void MonotonicTimer::setSource(Source s)
{
    source = s;
}
