#ifndef MONOTONICTIMER_H
#define MONOTONICTIMER_H

#include <QtGlobal>

// QElapsedTimer's monotonic clock, with a source that tests can replace so
// that they step time by hand; a change of the wall clock never moves it.
class MonotonicTimer
{
public:
    using Source = qint64 (*)(); // milliseconds, never decreasing

    void restart() { m_start = nowNs(); }
    void invalidate() { m_start = -1; }
    bool isValid() const { return m_start >= 0; }
    qint64 elapsed() const { return now() - m_start / 1000000; }
    // For a pacer's fraction of a millisecond; a replaced source moves in
    // whole milliseconds.
    qint64 nsecsElapsed() const { return nowNs() - m_start; }

    static qint64 now();
    static qint64 nowNs();
    // Null restores the steady clock.
    static void setSource(Source source);

private:
    qint64 m_start = -1; // ns
};

#endif // MONOTONICTIMER_H
