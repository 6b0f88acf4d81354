#include "window_pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <sched.h>

namespace {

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

// The calling thread in the real-time class while it lives, as it was after.
class RealTimeThread
{
public:
    RealTimeThread()
    {
        m_policy = sched_getscheduler(0);
        if (m_policy < 0 || sched_getparam(0, &m_param) != 0)
            return;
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
        if (m_raised)
            sched_setscheduler(0, m_policy, &m_param);
    }
    RealTimeThread(const RealTimeThread &) = delete;
    RealTimeThread &operator=(const RealTimeThread &) = delete;

    bool raised() const { return m_raised; }
    QString error() const { return m_error; }

private:
    int m_policy = -1;
    sched_param m_param{};
    bool m_raised = false;
    QString m_error;
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Two habits of the sanitizer's allocator hold whichever call frees or
// allocates next for over 100 ms: handing freed pages back to the system,
// and emptying a tenth of its quarantine of freed blocks (25 MB by default)
// in one go. Those are pauses of the sanitizer, not of the window; a suite
// that judges window pauses keeps its pages and a quarantine of 16 MB, still
// many times what one step frees, so the sanitizer tree holds its code to
// the same limit.
extern "C" const char *__asan_default_options()
{
    return "allocator_release_to_os_interval_ms=-1:quarantine_size_mb=16";
}
#endif

QString WindowPause::text() const
{
    return QStringLiteral("%1 ms of the window's own away from the event loop (%2 ms in all: "
                          "%3 ms on a core, %4 ms waiting for one%5)")
        .arg(longestMs, 0, 'f', 1)
        .arg(wallMs, 0, 'f', 1)
        .arg(onCoreMs, 0, 'f', 1)
        .arg(waitingMs, 0, 'f', 1)
        .arg(raised ? QString() : QStringLiteral("; not in the real-time class"));
}

WindowPause longest_window_pause_until(const std::function<bool()> &pred, int guardMs)
{
    const RealTimeThread realTime;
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
    longest.raised = realTime.raised();
    ThreadTime before = ThreadTime::now();
    while (!pred() && total.elapsed() < guardMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const double wall = gap.nsecsElapsed() / 1e6;
        gap.restart();
        const ThreadTime after = ThreadTime::now();
        const double waiting = after.waitingMs - before.waitingMs;
        // In the real-time class the thread stands ready without a core
        // only while none can be given to it at all (a virtual machine's
        // host holding the processor): not the window's time. Out of it,
        // that time holds yields too, and the wall clock is judged.
        const double own = realTime.raised() ? wall - waiting : wall;
        if (own > longest.longestMs) {
            longest.longestMs = own;
            longest.wallMs = wall;
            longest.onCoreMs = after.onCoreMs - before.onCoreMs;
            longest.waitingMs = waiting;
        }
        before = after;
    }
    if (!pred())
        longest.longestMs = -1;
    return longest;
}
