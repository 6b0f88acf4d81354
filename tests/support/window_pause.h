#ifndef WINDOW_PAUSE_H
#define WINDOW_PAUSE_H

// How long the window's thread stayed away from its event loop, judged
// against a fixed limit that never stretches with the machine's load.
//
// While pred is awaited the thread runs in the real-time class (first in,
// first out, the lowest priority, not passed on to the threads and processes
// it starts): busy cores cannot hold it off one, so a pause is the window's
// own whether spent working, sleeping or yielding. What is left out is only
// the time it stood ready while no core could be given to it at all (a
// virtual machine's host holding the processor), as the scheduler counts
// it. A process that may not raise itself (not root, no real-time
// allowance) is judged on the wall clock all the same and says so in the
// pause's text.

#include <QString>
#include <functional>

struct WindowPause
{
    double longestMs = -1; // the window's own; -1: what was awaited never came
    double wallMs = 0;     // of the longest: in all
    double onCoreMs = 0;   // on a core
    double waitingMs = 0;  // and runnable, waiting for one
    bool raised = false;   // whether the thread ran in the real-time class

    bool within(int limitMs) const { return longestMs >= 0 && longestMs < limitMs; }
    QString text() const;
};

// The longest stretch the event loop was away while pred was awaited, for at
// most guardMs (a guard against a hang: stretch it with time_limit()). Its
// limit is the same in the sanitizer tree and never grows with the load.
WindowPause longest_window_pause_until(const std::function<bool()> &pred, int guardMs);

#endif // WINDOW_PAUSE_H
