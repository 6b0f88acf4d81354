#include "time_limits.h"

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
    const QList<QByteArray> fields = loadavg.readLine().split(' ');
    bool ok = false;
    const double average = fields.value(0).toDouble(&ok);
    if (!ok)
        return 1.0;
    const double runnable = fields.value(3).split('/').value(0).toDouble() - 1.0;
    return std::max(average, runnable) / std::max(1, QThread::idealThreadCount());
}

double time_limit_factor()
{
    return buildFactor() * std::clamp(loadPerCore(), 1.0, 4.0);
}

} // namespace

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
