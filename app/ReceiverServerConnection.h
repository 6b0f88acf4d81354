#ifndef RECEIVERSERVERCONNECTION_H
#define RECEIVERSERVERCONNECTION_H

#include "LinkDrainRate.h"
#include "LinkPace.h"

#include <QList>
#include <deque>

// A connection to a receiver server, held apart from the socket that
// carries it: what its system reports of it (the round trip, what the
// server's end acknowledged, the window it offers, how long since it was
// heard from), and what follows from those figures: how far it is handed
// ahead, whether the server still takes data, and whether it still answers
// at all. It keeps a hold of its own on the connection, so that the last
// count and the way the connection ended can still be read once the socket
// has let go of it. The rules read only the figures of a look (judge()),
// never the system itself.
class ReceiverServerConnection : public LinkPace
{
public:
    // Until the link's rate is known, this much may be on its way: a link
    // that has carried little so far is not starved by a guess.
    static constexpr qint64 HandFloor = 8 * 1024;
    // Once it is known, never less than two of the largest correction
    // frames, so a frame is never held back behind the one before it.
    static constexpr qint64 HandLeast = 2 * 1029;
    // And never more than this, however fast the server's end takes.
    static constexpr qint64 HandMost = 256 * 1024;
    // Beyond a round trip, this much more of the rate is handed ahead: what
    // a stop leaves on its way is at most a round trip and this.
    static constexpr int HandBeyondRoundTripMs = 1000;
    // A server's end that owes an answer (to bytes on their way, or to
    // probes) and has been heard from not at all for this long is gone.
    static constexpr int SilenceMs = 8000;
    // An answer owed comes within a round trip and this (a delayed
    // acknowledgement, a retransmission); past it the server may be gone.
    static constexpr int AnswerDueMs = 500;
    // A quiet connection is probed once it has been quiet this long, then
    // every second, so that a server gone silent is found while idle.
    static constexpr int IdleProbeMs = 4000;
    // A server's end that answers but has read nothing for this long while
    // bytes wait for it is not taking data, or for longer where its steps
    // (below) are further apart.
    static constexpr int NotTakingMs = 10000;
    // A slow reader's system reopens its window only once a share of its
    // buffer is free (a sixteenth of it, on Linux), so a reader at 960 B/s
    // behind a default buffer takes in steps 7 to 10 s apart, and one
    // slower or with a larger buffer further apart still. A stretch of
    // nothing taken with bytes waiting that ends in a take and lasts at
    // least StepLeastMs is a step; of the last StepsKept, the one the
    // middle of their time lies in, StepsTimes over, is how long it may
    // take nothing before it is said not taking. A pause now and then
    // among them does not move it.
    static constexpr int StepLeastMs = 1000;
    static constexpr std::size_t StepsKept = 5;
    static constexpr int StepsTimes = 2;
    // Blocks whose acknowledgement is still looked for; older ones count as
    // left only once a later one is acknowledged.
    static constexpr std::size_t EndsKept = 4096;
    // A server's end whose widest window is this or less keeps a buffer
    // of a set size (a bridge's small network stack, or one its program
    // set): its window is what that buffer has free, so it shows what the
    // server holds unread. A wider one comes of a system that grows the
    // buffer as data comes, and offers less than it has free.
    static constexpr qint64 WindowShowsUnreadMost = 16 * 1024;
    // The span over which the link's lowest rate is taken as its steady
    // one.
    static constexpr qint64 SteadyRateMs = 6000;
    // A small-window server's pace, read while it had more than it read,
    // holds this long: a stream a little above its pace has the road hold
    // back only now and then, so such reads may come many seconds apart.
    static constexpr qint64 ReadPaceKeptMs = 30000;
    // Where a small buffer fills under more than it reads, it may hold up to
    // a segment more than its window shows; counted as at most this long of
    // its pace, while corrections were dropped for it over the last
    // ReadPaceKeptMs: see unreadOf().
    static constexpr qint64 HiddenReadMs = 1000;
    // What the link carried while it kept up with all it was handed holds
    // this long as the least it carries: see carriedRate().
    static constexpr qint64 CarriedKeptMs = 30000;

    enum class Liveness
    {
        Live,
        NotTaking,
        Silent
    };

    // What the system reports of the connection at a look.
    struct Figures
    {
        // The round trip it measures, in ms (0 before the first).
        qint64 roundTripMs = 0;
        // Bytes of this connection the server's end has acknowledged.
        qint64 acknowledged = 0;
        // Segments on their way, not yet acknowledged.
        qint64 unacknowledged = 0;
        // Probes sent and not answered.
        int probes = 0;
        // Bytes the system holds for the connection, not yet acknowledged.
        qint64 systemHeld = 0;
        // Of those, bytes not yet sent: the window or the network holds
        // them back.
        qint64 notSent = 0;
        // How long ago the server's end was last heard from.
        qint64 quietMs = 0;
        // The receive window the server's end last offered, in bytes.
        qint64 window = 0;
        // The unit that window is told in: it moves by less only as the
        // server's system rounds it.
        qint64 windowUnit = 1;
        // The largest segment the connection sends.
        qint64 segment = 0;
    };

    ReceiverServerConnection() = default;
    ~ReceiverServerConnection() override;
    ReceiverServerConnection(const ReceiverServerConnection &) = delete;
    ReceiverServerConnection &operator=(const ReceiverServerConnection &) = delete;

    // A new connection, by its socket's descriptor: takes a hold of it,
    // turns off the coalescing of small writes (a command waits for no
    // acknowledgement of the one before) and has the system probe it while
    // quiet. False when the descriptor is not a connected TCP socket.
    bool attach(qintptr descriptor);
    // Lets go of the connection, settling the count first; with reset, the
    // system ends it at once rather than retrying what is unacknowledged.
    void detach(bool reset = false);
    bool attached() const { return m_line >= 0; }
    // What the server sent has just been read: its end is told so at once,
    // not after the system's delayed acknowledgement. A server that writes
    // a line in pieces (a relay passing on a receiver's line as it comes)
    // holds each piece until the one before is acknowledged, so an answer
    // the window waits for would come a delay (up to a round trip) late.
    void acknowledgeRead();
    // Whether the connection was ended by a reset rather than a close.
    bool wasReset() const;

    // The road handed the socket bytes, among them the last bytes of the
    // blocks numbered in ends, each at offset just past its last byte.
    struct End
    {
        quint64 number;
        qint64 offset;
    };
    void handed(qint64 bytes, const QList<End> &ends);
    // Bytes of this connection the server's end has acknowledged.
    qint64 acknowledged() const;
    // Bytes the system holds for the connection, not yet acknowledged.
    qint64 systemHeld() const;
    // The number of the last block wholly acknowledged (0: none yet), as
    // asked now; settle() moves the count on and forgets what it passed.
    quint64 left() const;
    void settle();

    // A look at the link: held is what the socket and the system hold of
    // the road's bytes, queued whether more waits behind them, the link
    // having been handed all it may hold.
    void look(qint64 nowMs, qint64 held, bool queued);
    // The rules alone, on the figures of a look at nowMs (never decreasing).
    void judge(qint64 nowMs, const Figures &figures, qint64 held, bool queued);
    // A look at the figures alone at nowMs, between two judged ones: what
    // the server holds unread and what was sent beyond the link's travel
    // are taken afresh from them, so that the window weighs them against
    // what the system holds at the same moment. Nothing is judged.
    void see(qint64 nowMs);
    // Corrections were dropped for the link at nowMs.
    void dropped(qint64 nowMs) { m_droppedMs = nowMs; }
    void see(qint64 nowMs, const Figures &figures);
    // The figures the system reports now (all 0 without a connection).
    Figures figures() const;

    Liveness liveness() const { return m_liveness; }
    // How long the server's end may take nothing while bytes wait for it
    // before it is said not taking data: NotTakingMs, or StepsTimes the
    // step of late the middle of their time lies in, where that is longer.
    qint64 notTakingAfterMs() const;
    // The server's end owes an answer and has been quiet beyond a round
    // trip and AnswerDueMs: it may be gone. Nothing waiting for it is given up
    // on meanwhile, so that it is said lost before anything else is said.
    bool answerOverdue() const { return m_overdue; }
    // The server's end owes an answer: bytes on their way, or probes.
    bool answerOwed() const { return m_owed; }
    // What the server's end acknowledged and has not read, as the window
    // it offers fell from the widest it offered: where the window shows it
    // (windowShowsUnread()), less what the server read at its pace since
    // it last said so, and where its buffer fills, with what the window's
    // rounding may hide. While its pace is still guessed, never less than it
    // acknowledged beyond what it can have read at that guess since the
    // first bytes reached it, within what its buffer may hold: see
    // unreadOf(). A server whose buffer grows as data comes (the system's
    // default) shows little of it, and only while bytes wait. As of the
    // last look, judged or only seen.
    qint64 serverUnread() const { return m_unread; }
    // Of that, what counts as a backlog at the server's end: all of it
    // where its window shows it, or once its buffer has filled; a window
    // that only wavers (a fast reader's system growing its buffer offers
    // less for a moment) is none.
    qint64 serverBacklog() const { return m_windowShowsUnread || m_bufferFilled ? m_unread : 0; }
    // The same, as the window alone shows it, never taken high by the
    // guessed pace: what the link is handed on top of it, and what is shown
    // and waited for as not yet taken. Taken high there, a slow reader
    // behind a long round trip would find its buffer empty while
    // corrections waited here, and a fast reader whose pace is never
    // measured would count as holding a segment for good.
    qint64 windowBacklog() const
    {
        return m_windowShowsUnread || m_bufferFilled ? m_unreadShown : 0;
    }
    // Of what the system holds for the server, the bytes sent that count
    // for less than themselves in what a new correction waits behind:
    // where no backlog shows at the server's end, what was sent reaches it
    // within the link's travel whatever the link's rate, so it counts as
    // that travel's worth at the steady rate. A link that stalled a moment
    // (a retransmission timer that fired early) has its rate taken low
    // while what it then sent is already on its way; counted whole at that
    // rate, those bytes would have fresh corrections dropped as late. Where
    // the server's window shows a backlog, what was sent waits behind what
    // it has not read: none. As of the last look, judged or only seen.
    qint64 sentBeyondTravel() const;
    // Whether the server's window shows what it holds unread: its buffer
    // is of a set size (WindowShowsUnreadMost).
    bool windowShowsUnread() const { return m_windowShowsUnread; }
    // The window has fallen to half the widest offered or less: the
    // server's buffer is filling with what it has not read.
    bool serverBufferFilled() const { return m_bufferFilled; }
    qint64 roundTripMs() const { return m_roundTripMs; }
    qint64 travelMs() const override { return m_roundTripMs / 2; }
    // How long ago the server's end was last heard from, at the last look.
    qint64 quietMs() const { return m_quietMs; }

    qint64 rate() const override { return m_drain.rate(); }
    // Where the window shows what the server holds unread, never more than
    // its pace, once seen: the least of what its window's edge moved on
    // over a few seconds while it had more than it read, as read over the
    // last ReadPaceKeptMs. Elsewhere, where the server's buffer filled
    // (serverBufferFilled()) at a look of the last SteadyRateMs, the least
    // rate of those looks: a slow server's system reopens its window in
    // steps, so what it acknowledges comes in bursts that a rate over a
    // few seconds takes for pace. Else the most the rate was measured at
    // over the last CarriedKeptMs, its buffer not filling meanwhile: there
    // the sending end sets the pace, and its system, held to what the road
    // hands it, sends less for a while after a lull (its congestion window
    // shrinks unused) however much the link carries; taken for the link's
    // rate, that lull would hand it less still, and drop corrections it
    // carries in time. Never less than carriedRate().
    qint64 steadyRate() const override;
    // What the server's end acknowledged a second over the last
    // SteadyRateMs of a stretch at least that long in which it kept up with
    // all it was handed: nothing waited here, and its window stayed within
    // a sixteenth of the widest it offered, so it read what it was given. A
    // reader a little slower than its stream fills that much of its window
    // well within such a stretch. The link carried that much and its
    // reader read it, however low the rate was taken since while bytes
    // waited (a stall of a second over a long round trip takes it below the
    // stream), and however the window fell after a burst of small
    // segments, which the server's system counts in memory, not bytes. 0
    // where none was seen over CarriedKeptMs, or where the server's buffer
    // was seen mostly full since: it held a backlog then, and its pace is
    // what it read.
    qint64 carriedRate() const { return m_carriedRate; }
    // Whether the link's rate has been measured, or only guessed. Where
    // the window shows what the server holds unread, what it acknowledged
    // is no measure of it until its pace was read at its window's edge or
    // it was seen keeping up (carriedRate()): its buffer takes up to its
    // room on top of what its reader reads, and a rate taken over the
    // first seconds counts that room as pace.
    bool rateKnown() const;
    qint64 handAhead() const override;
    // The most the link is handed now: handAhead(), but while the rate is
    // not yet known a server whose window shows what it holds unread is
    // handed no more than the widest window it offered. Corrections may
    // wait for no more than that either: the floor of a rate not yet known
    // would have a slow reader's first seconds of them read late, and once
    // it is known they are dropped at its worth alone.
    qint64 handLimit() const override;

private:
    void reset();
    qint64 unreadOf(qint64 nowMs, const Figures &f, bool shownOnly) const;
    // Whether the server's buffer was seen mostly full at an edge kept.
    bool edgesSeenFull() const;

    int m_line = -1;
    qint64 m_ackedBase = 0;
    qint64 m_handed = 0;
    std::deque<End> m_ends; // offsets here are positions on the connection
    quint64 m_left = 0;
    LinkDrainRate m_drain;
    struct AckedAt
    {
        qint64 ms;
        qint64 acked;
    };
    std::deque<AckedAt> m_keptUp; // looks of the last SteadyRateMs it kept up
    qint64 m_keptUpSinceMs = -1;  // since when it kept up at every look
    qint64 m_keptUpMs = -1;       // when it was last seen keeping up so long
    qint64 m_carried = 0;         // what it carried then, a second
    qint64 m_carriedRate = 0;
    qint64 m_roundTripMs = 0;
    qint64 m_quietMs = 0;
    qint64 m_lastAcked = 0;
    qint64 m_stalledSinceMs = -1;
    std::deque<qint64> m_steps; // the last StepsKept steps, in ms
    qint64 m_lastEdge = 0;
    qint64 m_lastWindow = 0;
    bool m_windowShowsUnread = false;
    qint64 m_widestWindow = 0;
    qint64 m_unread = 0;
    qint64 m_unreadShown = 0; // as the window alone shows it
    qint64 m_readFromMs = -1; // when the first bytes reached the server
    qint64 m_sent = 0;        // sent and not acknowledged, at the last look
    bool m_bufferFilled = false;
    bool m_overdue = false;
    bool m_owed = false;
    struct RateAt
    {
        qint64 ms;
        qint64 rate;
        bool filled;
    };
    std::deque<RateAt> m_rates; // the rate at each look of the last SteadyRateMs
    struct ClearAt
    {
        qint64 ms;
        qint64 rate;
    };
    // Rates of the last CarriedKeptMs measured with no backlog at the
    // server's end, each higher than any after it: the first is the most.
    std::deque<ClearAt> m_clearRates;
    bool m_filledLately = false; // the buffer filled at one of those looks
    struct EdgeAt
    {
        qint64 ms;
        qint64 edge;
        bool full; // its window a third of the widest or less
    };
    std::deque<EdgeAt> m_edges; // where the window shows what is unread
    struct PaceAt
    {
        qint64 ms;
        qint64 pace;
    };
    std::deque<PaceAt> m_paces;  // what the edge moved a second, as heard
    qint64 m_readPace = 0;       // the least of m_paces (0: none yet)
    qint64 m_waitedSinceMs = -1; // since when bytes waited here at every look
    qint64 m_droppedMs = -1;     // when corrections were last dropped for it
    Liveness m_liveness = Liveness::Live;
};

#endif // RECEIVERSERVERCONNECTION_H
