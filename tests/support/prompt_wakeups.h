#ifndef PROMPT_WAKEUPS_H
#define PROMPT_WAKEUPS_H

// Asks the system to let the calling thread run as soon as it wakes, as
// hardware does its work: a rig's thread that stands for a wire or a peer
// (a forwarder holding frames for a set delay, a reader at a receiver's
// pace) wakes from a short wait and must act then. On a machine busy with
// other work a thread of an ordinary slice waits for the running one's
// slice to end, several ms at each wake-up, and the rig's delays grow by
// that. A short slice (the system's fair scheduler since Linux 6.12) has
// it run first; an older system ignores the request. Needs no rights.
// False where the system refused it.
bool wake_promptly();

#endif // PROMPT_WAKEUPS_H
