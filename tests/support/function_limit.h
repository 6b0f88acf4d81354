#ifndef FUNCTION_LIMIT_H
#define FUNCTION_LIMIT_H

// How long a suite may run in all before its watchdog prints its stacks and
// kills it (function_limit.cpp): Qt Test's five minutes a function stretched
// as time_limit() stretches, at most twenty minutes, or ORBALYX_SUITE_LIMIT
// milliseconds when that is set by hand.
int suite_limit();

#endif // FUNCTION_LIMIT_H
