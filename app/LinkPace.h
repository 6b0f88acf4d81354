#ifndef LINKPACE_H
#define LINKPACE_H

#include <QtGlobal>
#include <algorithm>

// How far a serial link to the receiver may be handed ahead, and how long
// corrections may wait for it: the window asks its line's pace. A receiver
// server's road judges its own (ServerDrain).
class LinkPace
{
public:
    // Corrections reach the receiver at most this long after they were
    // handed to the road, beyond the link's own travel, at the link's
    // rate: what waits for the link, its own part included, is held to
    // this much of its rate and what travels meanwhile.
    static constexpr int CorrectionWaitMs = 3000;

    virtual ~LinkPace() = default;
    // Bytes per second the link carries, as far as known.
    virtual qint64 rate() const = 0;
    // The most the link (its own buffers and the system's) may hold of
    // what the road handed it.
    virtual qint64 handAhead() const = 0;
    // How long what the link was handed travels before it can reach the
    // receiver, however little waits: a network link's one-way time.
    virtual qint64 travelMs() const { return 0; }
    // The most that may wait for the link, the link's part included,
    // before the oldest corrections are dropped: CorrectionWaitMs and the
    // travel at the rate, and never less than the link is handed.
    qint64 correctionBound() const
    {
        return std::max(handLimit(), steadyRate() * (CorrectionWaitMs + travelMs()) / 1000);
    }
    // The most the link is handed now: handAhead(), unless the link holds
    // itself to less for a while.
    virtual qint64 handLimit() const { return handAhead(); }
    // The rate the link is sure to carry: a link whose word on what it
    // passed on comes in bursts is judged by its lows.
    virtual qint64 steadyRate() const { return rate(); }
};

#endif // LINKPACE_H
