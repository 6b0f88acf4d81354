/*
 * Answers from a QElapsedTimer started at construction and from the system's local time.
 */
#include "RebootTestClock.h"

RebootTestClock::RebootTestClock()
{
    m_elapsed.start();
}

RebootTestClock::~RebootTestClock() = default;

qint64 RebootTestClock::msecs() const
{
    return m_elapsed.elapsed();
}

QTime RebootTestClock::timeOfDay() const
{
    return QTime::currentTime();
}
