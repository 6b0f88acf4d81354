#include "window_pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

using WatchClock = std::chrono::steady_clock;

// Time on a core and time runnable but waiting for one, from the
// scheduler's own count; only for the message.
struct ThreadTime
{
    double onCoreMs = 0;
    double waitingMs = 0;
    static ThreadTime now()
    {
        ThreadTime t;
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return t;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        t.onCoreMs = fields.value(0).toDouble() / 1e6;
        t.waitingMs = fields.value(1).toDouble() / 1e6;
        return t;
    }
};

// The calling thread in the real-time class while it lives, as it was
// after; a watchdog thread puts it back as soon as the loop has been away
// longer than the limit or the guard has run out. The watchdog is started
// before the raise, so that it runs as an ordinary task itself.
class RealTimeThread
{
public:
    RealTimeThread(int limitMs, int guardMs)
        : m_tid(gettid()),
          m_limit(std::chrono::milliseconds(limitMs)),
          m_end(WatchClock::now() + std::chrono::milliseconds(guardMs))
    {
        m_policy = sched_getscheduler(0);
        if (m_policy < 0 || sched_getparam(0, &m_param) != 0)
            return;
        returned();
        m_watchdog = std::thread([this] { watch(); });
        sched_param fifo{};
        fifo.sched_priority = sched_get_priority_min(SCHED_FIFO);
        // Reset on fork: threads and children started meanwhile (a caster,
        // a resolver) run as ordinary tasks.
        m_raised = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &fifo) == 0;
        if (!m_raised)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~RealTimeThread()
    {
        if (m_watchdog.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_one();
            m_watchdog.join();
        }
        if (m_raised)
            sched_setscheduler(0, m_policy, &m_param);
    }
    RealTimeThread(const RealTimeThread &) = delete;
    RealTimeThread &operator=(const RealTimeThread &) = delete;

    // The loop is back: the limit counts from now.
    void returned() { m_lastReturn.store(WatchClock::now().time_since_epoch().count()); }
    bool raised() const { return m_raised; }
    bool lowered() const { return m_lowered.load(); }
    QString error() const { return m_error; }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            const WatchClock::time_point back{WatchClock::duration(m_lastReturn.load())};
            const WatchClock::time_point due = std::min(back + m_limit, m_end);
            if (WatchClock::now() >= due) {
                // Whatever the window's thread is doing: the check has its
                // answer, and the core goes back to everyone.
                sched_setscheduler(m_tid, m_policy, &m_param);
                m_lowered = true;
                return;
            }
            m_wake.wait_until(lock, due, [this] { return m_stop; });
        }
    }

    const pid_t m_tid;
    const WatchClock::duration m_limit;
    const WatchClock::time_point m_end;
    int m_policy = -1;
    sched_param m_param{};
    bool m_raised = false;
    QString m_error;
    std::atomic<WatchClock::rep> m_lastReturn{0};
    std::atomic<bool> m_lowered{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watchdog;
};

} // namespace

QString WindowPause::text() const
{
    if (longestMs < 0)
        return QStringLiteral("what was awaited did not come before the guard ran out");
    return QStringLiteral("%1 ms away from the event loop, over the limit of %2 ms (%3 ms on a "
                          "core, %4 ms waiting for one%5%6)")
        .arg(longestMs, 0, 'f', 1)
        .arg(limitMs)
        .arg(onCoreMs, 0, 'f', 1)
        .arg(waitingMs, 0, 'f', 1)
        .arg(raised ? QString()
                    : QStringLiteral("; not in the real-time class, so the wait not counted"))
        .arg(lowered ? QStringLiteral("; put back in the ordinary class by the watchdog")
                     : QString());
}

WindowPause longest_window_pause_until(const std::function<bool()> &pred, int limitMs,
                                       int guardMs, const std::function<void()> &eachTurn)
{
    RealTimeThread realTime(limitMs, guardMs);
    if (!realTime.raised())
        qWarning("window pauses judged on a thread the load may hold off: %s",
                 qPrintable(realTime.error()));
    // The loop sleeps for events; a beat every 2 ms bounds how long it
    // sleeps, so a stretch between two returns is at most 2 ms of sleep and
    // the rest the window's.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.start(2);
    QElapsedTimer total, gap;
    total.start();
    gap.start();
    WindowPause longest;
    longest.longestMs = 0;
    longest.limitMs = limitMs;
    longest.raised = realTime.raised();
    ThreadTime before = ThreadTime::now();
    while (!pred() && total.elapsed() < guardMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        realTime.returned();
        const double wall = gap.nsecsElapsed() / 1e6;
        gap.restart();
        if (eachTurn)
            eachTurn();
        const ThreadTime after = ThreadTime::now();
        const double waiting = after.waitingMs - before.waitingMs;
        // The wall clock whole for a real-time thread: the time the
        // scheduler counts as waiting for a core is mostly the kernel's
        // throttle of real-time work, which a loop of the window's causes.
        // An ordinary thread waits for a core as long as the machine's
        // load has it wait: that is not the window's, and is not counted.
        // What it spent on a core, blocked or asleep still counts whole.
        const double away = longest.raised ? wall : std::max(0.0, wall - waiting);
        if (away > longest.longestMs) {
            longest.longestMs = away;
            longest.onCoreMs = after.onCoreMs - before.onCoreMs;
            longest.waitingMs = waiting;
        }
        before = after;
    }
    longest.lowered = realTime.lowered();
    if (!pred())
        longest.longestMs = -1;
    // For measuring a case's figures idle, to set its limit from.
    if (qEnvironmentVariableIsSet("ORBALYX_SHOW_FIGURES"))
        qInfo("figure: window pause %.1f ms (limit %d ms)", longest.longestMs, limitMs);
    return longest;
}
