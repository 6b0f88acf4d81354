// A console's pacer on a clock of the test's own: what waits is written at
// once after a quiet spell, else when the interval is up and not a
// millisecond before, also when the clock moves on between two looks at it
// (a slow machine, a long paint).
#include "FlushPacer.h"
#include "MonotonicTimer.h"
#include "timer_turns.h"

#include <QTest>

namespace {

qint64 g_now = 0;
qint64 g_step = 0; // how far the clock moves at each reading

qint64 steppingClock()
{
    const qint64 now = g_now;
    g_now += g_step;
    return now;
}

} // namespace

class TestFlushPacer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        g_now = 1000000;
        g_step = 0;
        MonotonicTimer::setSource(steppingClock);
    }
    void cleanup() { MonotonicTimer::setSource(nullptr); }

    void waitingTextIsWritten_data()
    {
        QTest::addColumn<int>("since"); // ms since the last write when text arrives
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("quiet spell") << 250 << 0 << true;
        QTest::newRow("exactly one interval") << 100 << 0 << true;
        QTest::newRow("within the interval") << 40 << 0 << false;
        QTest::newRow("readings straddle the interval's end") << 99 << 2 << false;
        QTest::newRow("a slow clock within the interval") << 60 << 30 << false;
    }

    void waitingTextIsWritten()
    {
        QFETCH(int, since);
        QFETCH(int, step);
        QFETCH(bool, atOnce);
        int writes = 0;
        FlushPacer pacer([&writes] { ++writes; }, nullptr);
        pacer.request(); // the first piece: at once
        QCOMPARE(writes, 1);
        QVERIFY(!pacer.pending());
        const qint64 due = g_now + FlushPacer::IntervalMs;

        g_now += since;
        g_step = step;
        pacer.request();
        QCOMPARE(writes, atOnce ? 2 : 1);
        // Either written or waiting for its time, never left behind.
        QCOMPARE(pacer.pending(), !atOnce);
        g_step = 0;
        if (g_now < due) {
            g_now = due - 1;
            QVERIFY(let_earlier_timers_fire());
            QCOMPARE(writes, 1);
            g_now = due;
        }
        QVERIFY(let_earlier_timers_fire());
        QCOMPARE(writes, 2);
        QVERIFY(!pacer.pending());

        // Text that arrives while a write is scheduled joins it.
        pacer.request();
        pacer.request();
        QCOMPARE(writes, 2);
        g_now += FlushPacer::IntervalMs;
        QVERIFY(let_earlier_timers_fire());
        QCOMPARE(writes, 3);
    }
};

QTEST_MAIN(TestFlushPacer)
#include "tst_flushpacer.moc"
