#include "timer_turns.h"

#include "time_limits.h"

#include <QTest>
#include <QTimer>

bool let_earlier_timers_fire(int ms)
{
    bool fired = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, ms + time_limit(5000));
}
