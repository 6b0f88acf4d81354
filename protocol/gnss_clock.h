#ifndef GNSS_CLOCK_H
#define GNSS_CLOCK_H

// The wall clock that satellite-table ageing reads, in milliseconds since
// 1970-01-01 UTC. Tests replace it so they can age a table without sleeping.

#include <cstdint>

typedef int64_t (*gnss_clock_fn)();

int64_t gnss_clock_now_ms();
// Installs fn as the clock (nullptr restores the system clock) and returns the
// clock that was installed before.
gnss_clock_fn gnss_set_clock(gnss_clock_fn fn);

#endif // GNSS_CLOCK_H
