/*
 * Sums the spans that began with bytes waiting and divides bytes by time, giving at least 1 byte
 * per second.
 */
#include "LinkDrainRate.h"

void LinkDrainRate::look(qint64 nowMs, qint64 drained, bool waiting, qint64 leastBusyMs)
{
    leastBusyMs = qMax(leastBusyMs, LeastBusyMs);
    const qint64 windowMs = qMax(WindowMs, 2 * leastBusyMs);
    if (m_lastMs >= 0 && m_lastWaiting && (nowMs > m_lastMs || drained > m_lastDrained)) {
        const Span span{nowMs - m_lastMs, drained - m_lastDrained};
        m_spans.push_back(span);
        m_busyMs += span.ms;
        m_busyBytes += span.bytes;
        // The oldest span goes only if the rest still fill the window: with 1000 ms spans and a
        // 3000 ms window, a fourth pushes out the first.
        while (m_busyMs - m_spans.front().ms >= windowMs) {
            m_busyMs -= m_spans.front().ms;
            m_busyBytes -= m_spans.front().bytes;
            m_spans.pop_front();
        }
        if (m_busyMs >= leastBusyMs) {
            m_rate = qMax<qint64>(1, m_busyBytes * 1000 / m_busyMs);
            m_measured = true;
        }
    }
    m_lastMs = nowMs;
    m_lastDrained = drained;
    m_lastWaiting = waiting;
}

void LinkDrainRate::reset()
{
    *this = LinkDrainRate();
}
