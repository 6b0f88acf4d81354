#include "gnss_clock.h"

#include <QDateTime>

namespace {
int64_t system_clock_ms()
{
    return QDateTime::currentMSecsSinceEpoch();
}

gnss_clock_fn g_clock = system_clock_ms;
} // namespace

int64_t gnss_clock_now_ms()
{
    return g_clock();
}

gnss_clock_fn gnss_set_clock(gnss_clock_fn fn)
{
    gnss_clock_fn previous = g_clock;
    g_clock = fn ? fn : system_clock_ms;
    return previous;
}
