#ifndef RECEIVERSERVERCONNECTION_H
#define RECEIVERSERVERCONNECTION_H

#include <QtGlobal>

#include <QList>
#include <deque>

// A connection to a receiver server, held apart from the socket that
// carries it: what its system reports of it (the round trip, what the
// server's end acknowledged, the window it offers, how long since it was
// heard from), and whether the server still takes data and still answers
// at all. It keeps a hold of its own on the connection, so that the last
// count and the way the connection ended can still be read once the socket
// has let go of it. The rules read only the figures of a look (judge()),
// never the system itself.
class ReceiverServerConnection
{
public:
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
    // set): its window is what that buffer has free, so the edge of what
    // it will take moves only as it reads.
    static constexpr qint64 WindowShowsUnreadMost = 16 * 1024;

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
        // What the congestion window lets be on the way, in bytes.
        qint64 congestion = 0;
    };

    ReceiverServerConnection() = default;
    ~ReceiverServerConnection();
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
    // the road's bytes, queued whether more waits behind them.
    void look(qint64 nowMs, qint64 held, bool queued);
    // The rules alone, on the figures of a look at nowMs (never decreasing).
    void judge(qint64 nowMs, const Figures &figures, qint64 held, bool queued);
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
    qint64 roundTripMs() const { return m_roundTripMs; }
    // How long ago the server's end was last heard from, at the last look.
    qint64 quietMs() const { return m_quietMs; }

private:
    void reset();

    int m_line = -1;
    qint64 m_ackedBase = 0;
    qint64 m_handed = 0;
    std::deque<End> m_ends; // offsets here are positions on the connection
    quint64 m_left = 0;
    qint64 m_roundTripMs = 0;
    qint64 m_quietMs = 0;
    qint64 m_lastAcked = 0;
    qint64 m_stalledSinceMs = -1;
    std::deque<qint64> m_steps; // the last StepsKept steps, in ms
    qint64 m_lastEdge = 0;
    qint64 m_lastWindow = 0;
    qint64 m_widestWindow = 0;
    bool m_overdue = false;
    bool m_owed = false;
    Liveness m_liveness = Liveness::Live;
};

#endif // RECEIVERSERVERCONNECTION_H
