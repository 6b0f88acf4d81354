#ifndef MONOTONICTIMER_H
#define MONOTONICTIMER_H

#include <QtGlobal>

// QElapsedTimer's monotonic clock, with a source that tests can replace so
// that they step time by hand; a change of the wall clock never moves it.
class MonotonicTimer
{
public:
    using Source = qint64 (*)(); // milliseconds, never decreasing

    void restart() { m_start = now(); }
    void invalidate() { m_start = -1; }
    bool isValid() const { return m_start >= 0; }
    qint64 elapsed() const { return now() - m_start; }

    static qint64 now();
    // Null restores the steady clock.
    static void setSource(Source source);

private:
    qint64 m_start = -1;
};

#endif // MONOTONICTIMER_H
