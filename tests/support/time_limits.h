#ifndef TIME_LIMITS_H
#define TIME_LIMITS_H

// Time limits of the suites, set for a quiet machine and a plain build, and
// stretched where the same code runs slower: under the sanitizers (two to
// four times) and while the machine has more to run than it has cores (a CI
// runner, suites side by side). What a limit catches, a hang or a stall many
// times the expected one, stays caught.

// ms stretched by the factor in force now: the build's, times the load per
// core (1 minute average) when it is above one, bounded at 4.
int time_limit(int ms);

#endif // TIME_LIMITS_H
