#ifndef SERVERDRAIN_H
#define SERVERDRAIN_H

#include "LinkDrainRate.h"
#include "LinkPace.h"

#include <QtGlobal>
#include <deque>

// How a connection to a receiver server drains what the road hands it, as
// its system's figures show at each look, and the two rules that follow:
// how much more the system may be handed now, and whether a correction
// waiting here can still reach the receiver in time. Nothing is guessed:
// where the figures do not tell the pace yet, nothing is dropped.
class ServerDrain
{
public:
    // Corrections reach the receiver at most this long after they were
    // handed to the road, beyond the link's own travel.
    static constexpr qint64 CorrectionWaitMs = LinkPace::CorrectionWaitMs;
    // The least the system is given to send, and the least on its way to a
    // slow reader: two of the largest correction frames, so that one is
    // never held back behind the one before.
    static constexpr qint64 Least = 2 * 1029;
    // A reader behind is handed what it reads in a round trip and this much
    // longer, and never less than Least (GrowingLeast behind a buffer its
    // system grows): enough that it never waits for the next bytes, and
    // what a stop leaves on its way is no more.
    static constexpr qint64 BeyondRoundTripMs = 1500;
    // A fast reader's system offers a smaller window for a moment now and
    // then (it counts its buffer in memory, not bytes); a reader that is
    // behind keeps it small.
    static constexpr qint64 BehindLeastMs = 500;
    // A buffer its system grows as data comes may hold a minute of a slow
    // reader's bytes before it is half full.
    static constexpr qint64 BehindMost = 8 * 1024;
    // What a reader behind a buffer its system grows is handed at least:
    // more and a stop leaves seconds of it on its way; less and its reader
    // idles between the steps its window tells.
    static constexpr qint64 GrowingLeast = 4 * 1024;
    // Below this, the server's buffer has a set size: its window is all the
    // room it has, so what the system is handed beyond it waits there,
    // where nothing can be dropped.
    static constexpr qint64 SetBufferMost = 16 * 1024;
    // A reader behind whose window shows it empty, or short of its widest
    // by no more than half a segment, with bytes on their way, for a round
    // trip and this long, while what its server acknowledged less its pace
    // has it hold more than a segment beyond, reads faster than it did: a
    // reader the road kept short shows its buffer empty only for moments.
    static constexpr qint64 EmptyLeastMs = 10000;
    // A congestion window cut by a loss the system then finds spurious
    // comes back whole within a few round trips; what it sent before the
    // cut is still what the link carries, for this long.
    static constexpr qint64 CutHeldMs = 10000;

    // What a look at the connection found.
    struct Look
    {
        qint64 nowMs = 0;
        // All the server's end has acknowledged so far.
        qint64 acknowledged = 0;
        // Bytes sent and not yet acknowledged.
        qint64 onTheWay = 0;
        // Bytes handed on and not yet sent: in the socket and the system.
        qint64 unsent = 0;
        // The receive window the server's end offers, in bytes.
        qint64 window = 0;
        // What the congestion window lets be on the way, in bytes.
        qint64 congestion = 0;
        qint64 roundTripMs = 0;
        // The largest segment the connection sends.
        qint64 segment = 0;
        // More waits here than the system was handed.
        bool queued = false;
    };

    void look(const Look &look);
    void reset();

    // What the server's end acknowledged and its reader has not read, as
    // far as its window shows it: how far the window fell from the widest
    // it offered, less what its reader read at its pace since its window
    // last moved on; behind a reader that is behind, no less than what was
    // acknowledged less what its pace read since.
    qint64 unread() const { return m_unread; }
    // The server's reader reads less than it is handed: its buffer was
    // seen half full of what it has not read, or holding BehindMost unread,
    // at every look over BehindLeastMs, and has not been seen empty since.
    bool readerBehind() const { return m_readerBehind; }
    // What the connection drains a second: behind a reader that is behind,
    // what the server acknowledged while bytes waited for its reader (the
    // reader's own pace); elsewhere, the most its congestion window sent a round trip
    // over the last CutHeldMs, or what it was seen to drain where that is
    // more.
    qint64 pace() const;
    // What the connection was seen to drain a second while bytes waited
    // for it, as a replay's echo is paced (a 9600-baud line's until seen).
    qint64 drained() const { return m_drained.rate(); }
    // Whether the pace was measured. Nothing is dropped on a pace still
    // being learned.
    bool paceKnown() const;
    // How much more the system may be handed now. What it has not sent is
    // kept to what it sends in a round trip, so it never runs dry between
    // looks, and what waits here can still be dropped or stopped; to a
    // reader behind, what lies on its way and unread is kept to what the
    // reader reads in a round trip and BeyondRoundTripMs.
    qint64 room() const;
    // Whether a correction that has waited here waitedMs, with aheadHere
    // bytes of the road up to its end, can no longer reach the server's
    // reader within CorrectionWaitMs at the pace measured.
    bool late(qint64 waitedMs, qint64 aheadHere) const;

private:
    LinkDrainRate m_drained;
    Look m_last;
    qint64 m_widest = 0;
    qint64 m_unread = 0;
    qint64 m_fullSinceMs = -1;
    qint64 m_edge = 0;
    qint64 m_edgeMs = 0; // when the edge last moved
    struct SendsAt
    {
        qint64 ms;
        qint64 sends;
    };
    // Each higher than any after it: the first is the most.
    std::deque<SendsAt> m_sends;
    bool m_readerBehind = false;
    // What the server holds unread as its acknowledgements and its
    // reader's pace tell, as of the last look, in thousandths of a byte:
    // looks come every few milliseconds, and what a slow reader reads
    // between two is a byte or so, whole bytes of which would drop as
    // much as half its pace.
    qint64 m_heldMilli = 0;
    // When what the server acknowledged last moved on.
    qint64 m_acknowledgedMs = 0;
    // Since when the window of a reader behind has shown it empty, or all
    // but half a segment, with bytes on their way.
    qint64 m_emptySinceMs = 0;
    // Since when its window has shown it empty, at its widest, with bytes
    // on their way.
    qint64 m_widestSinceMs = 0;
    // The last word of a growing buffer's window, and what its edge moved
    // over the spans from word to word that count for its reader's pace.
    struct Word
    {
        bool seen = false;
        qint64 edge = 0;
        qint64 acknowledged = 0;
        qint64 ms = 0;
        bool unasked = false;
        qint64 pendingMs = 0;
        qint64 pendingRead = 0;
        qint64 read = 0;
        qint64 countedMs = 0;
    };
    Word m_word;
    // When the reader was found behind, and all acknowledged then.
    qint64 m_behindSinceMs = 0;
    qint64 m_behindAcknowledged = 0;

    // Takes a word of a growing buffer's window into its reader's pace.
    void countWord(const Look &look, qint64 edge);
    // What a reader behind may have on its way and unread: what it reads
    // in a round trip and BeyondRoundTripMs.
    qint64 readerShare() const;
    // The pace corrections to a reader behind are judged by: never below
    // what its server took in over all the time it was behind.
    qint64 readerPace() const;
};

#endif // SERVERDRAIN_H
