#ifndef FUNCTION_LIMIT_H
#define FUNCTION_LIMIT_H

// How long a suite may run in all before its watchdog prints its stacks and
// kills it (function_limit.cpp), were the load to stay as it is now: Qt
// Test's five minutes a function (or ORBALYX_SUITE_IDLE_LIMIT milliseconds)
// stretched by the tree as time_limit() stretches and by the load per core
// up to suite_load_most(); or
// ORBALYX_SUITE_LIMIT milliseconds of wall time when that is set by hand.
// The watchdog itself follows the load all the suite's life.
// ORBALYX_STACK_DUMP_SECONDS bounds the debugger that prints the stacks
// (90 s).
int suite_limit();
// The most load per core the watchdog stretches a suite's life by.
int suite_load_most();

#endif // FUNCTION_LIMIT_H
