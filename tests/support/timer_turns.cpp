#include "timer_turns.h"

#include "time_limits.h"

#include <QAbstractEventDispatcher>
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

// The loop says it is awake at every pass and, before a pass that sleeps,
// that it is about to block; a pass that does not wait says only the first.
BusyPasses::BusyPasses()
{
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    m_awake = QObject::connect(loop, &QAbstractEventDispatcher::awake, [this] { ++m_awakes; });
    m_block =
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [this] { ++m_blocks; });
}

BusyPasses::~BusyPasses()
{
    QObject::disconnect(m_awake);
    QObject::disconnect(m_block);
}

qint64 BusyPasses::count() const
{
    return m_awakes - m_blocks;
}
