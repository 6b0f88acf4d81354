#include "LineArrivalWatch.h"

#include "MonotonicTimer.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

LineArrivalWatch::LineArrivalWatch(int descriptor) : m_descriptor(descriptor)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_descriptor >= 0 && m_wake >= 0)
        m_thread = std::thread([this] { run(); });
}

LineArrivalWatch::~LineArrivalWatch()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    if (m_wake >= 0) {
        const quint64 one = 1;
        ssize_t n = ::write(m_wake, &one, sizeof one);
        (void)n;
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_wake >= 0)
        ::close(m_wake);
}

qint64 LineArrivalWatch::read(qint64 nowNs)
{
    qint64 arrived = -1;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // An arrival noted before an earlier read was that read's.
        if (m_arrivedNs >= 0 && m_seenAfter == m_reads)
            arrived = std::clamp(m_arrivedNs, std::max<qint64>(m_lastReadNs, 0), nowNs);
        m_arrivedNs = -1;
        ++m_reads;
        m_lastReadNs = nowNs;
    }
    const quint64 one = 1;
    ssize_t n = ::write(m_wake, &one, sizeof one);
    (void)n;
    return arrived;
}

void LineArrivalWatch::run()
{
    bool armed = true;
    for (;;) {
        quint64 reads;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            reads = m_reads;
        }
        // A descriptor left out while disarmed: poll() reports a hang-up
        // whatever it is asked, and would wake the watch at once, again
        // and again, once the writer's end is closed.
        pollfd fds[2] = {{armed ? m_descriptor : -1, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            quint64 count;
            ssize_t n = ::read(m_wake, &count, sizeof count);
            (void)n;
            armed = true;
            continue;
        }
        if (fds[0].revents) {
            // Noted once: the next read arms the watch again.
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_arrivedNs < 0) {
                m_arrivedNs = MonotonicTimer::nowNs();
                m_seenAfter = reads;
            }
            armed = false;
        }
    }
}
