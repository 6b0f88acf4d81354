#ifndef TIME_LIMITS_H
#define TIME_LIMITS_H

// How long a suite waits for something that should happen, stretched where
// the same code runs slower: by a flat 4 in the sanitizer tree, and by the
// load per core when that is above one, bounded at 4, the load being the
// one-minute average of /proc/loadavg or the tasks runnable at this moment,
// whichever is higher. A case that waits this long and still sees nothing
// has caught a hang, at any load.
//
// The rule of the suites: time_limit() stretches only such a wait, a guard
// against a hang. A limit that is itself the behaviour under test never
// stretches with the load, or a busy machine would pass the fault it is
// there to catch:
// - time-outs, delays and pacing are judged on the clock the product reads
//   (MonotonicTimer), stepped by the test (ManualMonotonicClock): nothing at
//   one step before the limit, the effect at the limit;
// - a freeze from unbounded work in one turn of the event loop is judged by
//   count, what one turn took in against the product's slice (TurnCount,
//   timer_turns.h), at any load;
// - a window pause, for what no count sees (a blocking call, a loop), and
//   the CPU time hostile input takes (cpu_time.h) are judged against fixed
//   limits at least five times the case's figure on an idle machine in the
//   same tree (fixed_limit(), tree_limit()): a busy machine makes the same
//   work take three to four times as long, and must not fail a good change.
int time_limit(int ms);

// The load per core that time_limit() stretches by (before its bounds),
// from the text of /proc/loadavg: the one-minute average or the tasks
// runnable at this moment, whichever is higher. Allocates nothing (the
// suite's watchdog reads the load in a forked process).
double load_per_core(const char *loadavg, int cores);

// What the tree alone stretches every wait by: 4 in the sanitizer tree, 1
// in the main tree.
double build_factor();

// A CPU-time limit that is itself under test: ms in the main tree, eight
// times ms in the sanitizer tree, never more with the load.
int fixed_limit(int ms);

// A limit under test measured for each tree: at least five times the case's
// worst figure on an idle machine in that tree, never more with the load.
int tree_limit(int mainMs, int sanitizerMs);

#endif // TIME_LIMITS_H
