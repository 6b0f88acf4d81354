#include "timer_turns.h"

#include "time_limits.h"

#include <QTest>
#include <QTimer>

bool let_earlier_timers_fire()
{
    bool fired = false;
    QTimer::singleShot(200, Qt::PreciseTimer, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, time_limit(5000));
}
