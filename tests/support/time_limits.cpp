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

double loadPerCore()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return 1.0;
    bool ok = false;
    const double load = loadavg.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load / std::max(1, QThread::idealThreadCount()) : 1.0;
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
