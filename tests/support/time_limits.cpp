#include "time_limits.h"

#include "decimal_text.h"

#include <QFile>
#include <QThread>
#include <algorithm>

namespace {

constexpr double buildFactor()
{
#if defined(__SANITIZE_ADDRESS__)
    return 4.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 4.0;
#else
    return 1.0;
#endif
#else
    return 1.0;
#endif
}

// The one-minute average lags a burst of work by about a minute: suites
// started together with a parallel build would still see a quiet machine. The
// tasks runnable right now (the fourth field, less the reader) count too.
double loadPerCore()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return 1.0;
    return load_per_core(loadavg.readLine().constData(), QThread::idealThreadCount());
}

double time_limit_factor()
{
    return buildFactor() * std::clamp(loadPerCore(), 1.0, 4.0);
}

} // namespace

double load_per_core(const char *loadavg, int cores)
{
    const char *at = loadavg;
    const double average = decimal_at(loadavg, &at);
    if (at == loadavg)
        return 1.0;
    // Past the two longer averages to "runnable/all".
    for (int field = 0; field < 3 && *at; ++field) {
        while (*at == ' ')
            ++at;
        if (field < 2)
            while (*at && *at != ' ')
                ++at;
    }
    const double runnable = decimal_at(at);
    return std::max(average, runnable - 1.0) / std::max(1, cores);
}

double build_factor()
{
    return buildFactor();
}

int time_limit(int ms)
{
    return int(ms * time_limit_factor());
}

// Instrumented code takes several times the CPU time for the same work: a
// CPU-time limit of the sanitizer tree is eight times the main tree's, the
// same idle and at any load.
int fixed_limit(int ms)
{
    constexpr int sanitizerFactor = 8;
    return buildFactor() > 1.0 ? ms * sanitizerFactor : ms;
}

int tree_limit(int mainMs, int sanitizerMs)
{
    return buildFactor() > 1.0 ? sanitizerMs : mainMs;
}
