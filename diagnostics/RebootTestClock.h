#ifndef REBOOTTESTCLOCK_H
#define REBOOTTESTCLOCK_H

// The one clock the reboot test reads: a monotonic count of milliseconds
// for the task clocks and the time of day for the table's stamps. Tests
// put in a clock of their own and move it by hand.

#include <QElapsedTimer>
#include <QTime>

class RebootTestClock
{
public:
    RebootTestClock();
    virtual ~RebootTestClock();
    virtual qint64 msecs() const;
    virtual QTime timeOfDay() const;

private:
    QElapsedTimer m_elapsed;
};

#endif // REBOOTTESTCLOCK_H
