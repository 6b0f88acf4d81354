#ifndef TIMER_TURNS_H
#define TIMER_TURNS_H

#include <QObject>
#include <QtGlobal>
#include <functional>

// Processes events until a timer of its own, started now with an interval of
// ms, has fired: every timer started before it that falls due sooner has had
// its turn by then (due timers fire in the order they fall due), however
// slowly the machine runs. The default outlasts a throttle's or pacer's 100 ms
// (a coarse timer may come 5 % late). What a test asserts did not happen after
// this had its chance. False when the turn never came within the stretched
// limit.
bool let_earlier_timers_fire(int ms = 200);

// The most of something (bytes taken, lines shown, frames sent) that the
// window handled in one turn of its event loop: a running total read after
// every turn (turn(), from longest_window_pause_until's eachTurn). Work the
// product slices stays under its slice's bound whatever the load; the whole
// of an input in one turn shows at once, on a fast machine or a slow one.
class TurnCount
{
public:
    explicit TurnCount(std::function<qint64()> total);
    void turn();
    qint64 most() const { return m_most; }

private:
    std::function<qint64()> m_total;
    qint64 m_last = 0;
    qint64 m_most = 0;
};

// Passes of this thread's event loop that did not wait for an event, while it
// lives: a wait that sleeps in the loop makes none of its own, one that
// calls processEvents over and over makes them by the thousand, on a fast
// machine and a slow one alike.
class BusyPasses
{
public:
    BusyPasses();
    ~BusyPasses();
    BusyPasses(const BusyPasses &) = delete;
    BusyPasses &operator=(const BusyPasses &) = delete;
    qint64 count() const;

private:
    QMetaObject::Connection m_awake;
    QMetaObject::Connection m_block;
    qint64 m_awakes = 0;
    qint64 m_blocks = 0;
};

#endif // TIMER_TURNS_H
