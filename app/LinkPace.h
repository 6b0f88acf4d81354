#ifndef LINKPACE_H
#define LINKPACE_H

#include <QtGlobal>

// How far a link to the receiver may be handed ahead, and how long
// corrections may wait for it: the window asks its link's pace, whichever
// link carries the road (a serial line of known rate, or a connection to a
// receiver server whose pace only its acknowledgements tell).
class LinkPace
{
public:
    virtual ~LinkPace() = default;
    // Bytes per second the link carries, as far as known.
    virtual qint64 rate() const = 0;
    // The most the link (its own buffers and the system's) may hold of
    // what the road handed it.
    virtual qint64 handAhead() const = 0;
    // The most that may wait for the link, the link's part included,
    // before the oldest corrections are dropped.
    virtual qint64 correctionBound() const = 0;
};

#endif // LINKPACE_H
