#ifndef WINDOW_PAUSE_H
#define WINDOW_PAUSE_H

// How long the window's thread stayed away from its event loop, for what a
// count of the work done in one turn cannot see: a blocking call, a loop
// that never ends. Unbounded work in one turn (a whole reply, file or flood
// at once) is judged by count instead (timer_turns.h), at any load; this
// guard's limit is at least five times the case's worst pause measured on
// an idle machine in the same tree, so that a busy machine, which makes the
// same work take three to four times as long, passes it.
//
// While pred is awaited the thread runs in the real-time class (first in,
// first out, the lowest priority, not passed on to the threads and processes
// it starts): busy cores cannot hold it off one, so a pause counts whole,
// spent working, sleeping, yielding or held back by the kernel's throttle
// of real-time work. A watchdog thread of its own puts the window's thread
// back in its ordinary class once the loop has been away longer than the
// limit or the guard has run out, whatever the window's thread does
// meanwhile: a product stuck in a loop fails the check without holding a
// core from the rest of the machine. A process that may not raise itself
// (not root, no real-time allowance) is judged on the wall clock less the
// time its thread waited, runnable, for a core that the load held: a
// blocking call or a loop of the window's counts whole all the same. The
// pause's text says so.

#include <QString>
#include <functional>

struct WindowPause
{
    double longestMs = -1; // the longest as counted; -1: what was awaited never came
    double onCoreMs = 0;   // of the longest: on a core
    double waitingMs = 0;  // and runnable, waiting for one
    int limitMs = 0;
    bool raised = false;  // whether the thread ran in the real-time class
    bool lowered = false; // whether the watchdog had to put it back

    bool within() const { return longestMs >= 0 && longestMs < limitMs; }
    QString text() const;
};

// The longest stretch the event loop was away while pred was awaited, for at
// most guardMs (a guard against a hang: stretch it with time_limit()),
// against limitMs (the case's figure for this tree: tree_limit()). eachTurn
// runs after every turn of the loop, for counts of what one turn handled.
WindowPause longest_window_pause_until(const std::function<bool()> &pred, int limitMs,
                                       int guardMs, const std::function<void()> &eachTurn = {});

#endif // WINDOW_PAUSE_H
