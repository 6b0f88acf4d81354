#include "timer_turns.h"

#include "time_limits.h"

#include <QTest>
#include <QTimer>
#include <algorithm>

bool let_earlier_timers_fire(int ms)
{
    bool fired = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, ms + time_limit(5000));
}

TurnCount::TurnCount(std::function<qint64()> total)
    : m_total(std::move(total)),
      m_last(m_total())
{
}

void TurnCount::turn()
{
    const qint64 now = m_total();
    m_most = std::max(m_most, now - m_last);
    m_last = now;
}
