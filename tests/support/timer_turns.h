#ifndef TIMER_TURNS_H
#define TIMER_TURNS_H

// Processes events until a timer of its own, started now with an interval of
// ms, has fired: every timer started before it that falls due sooner has had
// its turn by then (due timers fire in the order they fall due), however
// slowly the machine runs. The default outlasts a throttle's or pacer's 100 ms
// (a coarse timer may come 5 % late). What a test asserts did not happen after
// this had its chance. False when the turn never came within the stretched
// limit.
bool let_earlier_timers_fire(int ms = 200);

#endif // TIMER_TURNS_H
