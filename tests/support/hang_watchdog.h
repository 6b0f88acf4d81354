#ifndef HANG_WATCHDOG_H
#define HANG_WATCHDOG_H

// Every suite is watched for a hang from before main() to its exit
// (hang_watchdog.cpp): once nothing of it has finished for its budget (its
// start, a row or function of Qt Test, Qt Test's end, its exit), its
// threads' stacks are printed and it is killed.
//
// The budget is an idle figure, Qt Test's five minutes or
// ORBALYX_SUITE_IDLE_LIMIT milliseconds, stretched by the tree (4 in the
// sanitizer tree) and by the load per core on the cores the suite may use,
// up to sixteen, and never past the most one hang may cost,
// hang_most_ms() with the stack dump in it. ORBALYX_SUITE_LIMIT
// milliseconds of wall time replaces the stretched budget where set by
// hand. Where CTest's limit is known (ORBALYX_SUITE_BACKUP_SECONDS), a
// suite that has finished nothing for its idle budget (stretched by the
// tree alone) gets its stacks before CTest would kill it without them; one
// that keeps finishing rows is never cut by the watchdog.

#include <sched.h>

// The wait without a finish, in milliseconds, that would end the suite
// were the load to stay as it is now (the dump of its stacks not counted).
int hang_wait_ms();

// The most one hang may cost, from the last finish to the kill: 20 minutes,
// or ORBALYX_HANG_MOST_SECONDS where that is less.
int hang_most_ms();

// The file name Qt Test's extra log of results goes to, for the watchdog to
// read the suite's progress: "/dev/fd/N". Empty when the watchdog does not
// run.
const char *hang_progress_log();

// The tasks wanting a core, per core the suite may use: the machine's
// runnable tasks ("/proc/loadavg": the one-minute average or the tasks
// runnable now less the reader, the higher) shared among its cores in
// proportion to how busy each was between two readings of "/proc/stat"
// (statBefore, statAfter), and at least how busy the suite's own cores
// were. A machine whose other cores are busy does not stretch a suite
// pinned to quiet ones, and a suite pinned to busy cores of a quiet machine
// is stretched by them. Where the readings show no time passed, the
// machine's load over all its online cores. Allocates nothing.
double load_on_cores(const char *statBefore, const char *statAfter, const char *loadavg,
                     const cpu_set_t &mine);

#endif // HANG_WATCHDOG_H
