/*
 * Takes one reading of a CPU clock at construction and another at each query, so a figure is the
 * total since the stopwatch was made; nothing stops or resets it.
 */
#include "cpu_time.h"

#include "time_limits.h"

#include <QtGlobal>

namespace {

double msOf(const timespec &t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

CpuStopwatch::CpuStopwatch(Scope scope)
    : m_clock(scope == ThisThread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID)
{
    // CLOCK_THREAD_CPUTIME_ID means the calling thread's clock, so a ThisThread stopwatch must be
    // read on the thread that made it.
    clock_gettime(m_clock, &m_start);
}

double CpuStopwatch::elapsedMs() const
{
    timespec now{};
    clock_gettime(m_clock, &now);
    return msOf(now) - msOf(m_start);
}

bool CpuStopwatch::within(int limitMs) const
{
    const double spent = elapsedMs();
    // For measuring a case's figures idle, to set its limit from.
    if (qEnvironmentVariableIsSet("ORBALYX_SHOW_FIGURES"))
        qInfo("figure: CPU time %.1f ms (limit %d ms)", spent, fixed_limit(limitMs));
    return spent < fixed_limit(limitMs);
}

QString CpuStopwatch::text() const
{
    return QStringLiteral("%1 ms of CPU time").arg(elapsedMs(), 0, 'f', 1);
}
