#ifndef TIMER_TURNS_H
#define TIMER_TURNS_H

// Processes events until a timer of its own, started now with a longer
// interval than any throttle's or pacer's, has fired: the timers started
// before it have had their turn by then (due timers fire in the order they
// fall due), however slowly the machine runs. What a test asserts did not
// happen after this had its chance. False when the turn never came within the
// stretched limit.
bool let_earlier_timers_fire();

#endif // TIMER_TURNS_H
