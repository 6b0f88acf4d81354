#ifndef CPU_TIME_H
#define CPU_TIME_H

// The CPU time work takes, for judging how long hostile input may take: a
// busy machine holds the work off a core but adds little to it, so the
// limit is fixed (fixed_limit()), idle and at any load; on a shared machine
// caches and memory shared with other work still make the same work cost
// up to three to four times its idle figure, so a limit stands at least
// five times that figure. A wait that burns no CPU (a blocking open, a
// timer) does not count: guard it on the wall clock with time_limit().

#include <QString>
#include <ctime>

class CpuStopwatch
{
public:
    // Work done on the calling thread, or anywhere in the process (threads
    // the product starts, peers the test runs in-process).
    enum Scope
    {
        ThisThread,
        WholeProcess
    };

    explicit CpuStopwatch(Scope scope = ThisThread);

    double elapsedMs() const;
    // Whether the work stayed under fixed_limit(limitMs).
    bool within(int limitMs) const;
    QString text() const;

private:
    clockid_t m_clock;
    timespec m_start{};
};

#endif // CPU_TIME_H
