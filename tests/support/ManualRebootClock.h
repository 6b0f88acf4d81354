#ifndef MANUALREBOOTCLOCK_H
#define MANUALREBOOTCLOCK_H

#include "RebootTestClock.h"

// A reboot-test clock that stands still until a test moves it; its time of
// day starts at 08:00:00.
class ManualRebootClock : public RebootTestClock
{
public:
    qint64 msecs() const override { return m_now; }
    QTime timeOfDay() const override { return QTime(8, 0).addMSecs(int(m_now % 86400000)); }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 1000;
};

#endif // MANUALREBOOTCLOCK_H
