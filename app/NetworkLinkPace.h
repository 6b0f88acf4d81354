#ifndef NETWORKLINKPACE_H
#define NETWORKLINKPACE_H

#include "LinkDrainRate.h"
#include "LinkPace.h"

#include <QList>
#include <deque>

// The pace, the count and the liveness of a connection to a receiver
// server, as its system sees them: the round trip, what the server's end
// has acknowledged, and whether that end still answers at all. It keeps a
// hold of its own on the connection, so that the last count and the way the
// connection ended can still be read once the socket has let go of it.
class NetworkLinkPace : public LinkPace
{
public:
    // Whatever the round trip and the rate, this much may always be on its
    // way: a link that has carried little so far is not starved by it.
    static constexpr qint64 HandFloor = 8 * 1024;
    // And never more than this, however fast the server's end takes.
    static constexpr qint64 HandMost = 256 * 1024;
    // Beyond a round trip, this much more of the rate is handed ahead: what
    // a stop leaves on its way is at most a round trip and this.
    static constexpr int HandBeyondRoundTripMs = 1000;
    // Corrections may wait this long at the link's rate beyond what it
    // holds before the oldest are dropped.
    static constexpr int CorrectionWaitMs = 3000;
    // A server's end that owes an answer (to bytes on their way, or to
    // probes) and has been heard from not at all for this long is gone.
    static constexpr int SilenceMs = 8000;
    // A quiet connection is probed once it has been quiet this long, then
    // every second, so that a server gone silent is found while idle.
    static constexpr int IdleProbeMs = 4000;
    // A server's end that answers but has taken nothing for this long while
    // bytes wait for it is not taking data.
    static constexpr int NotTakingMs = 3000;
    // Blocks whose acknowledgement is still looked for; older ones count as
    // left only once a later one is acknowledged.
    static constexpr std::size_t EndsKept = 4096;

    enum class Liveness
    {
        Live,
        NotTaking,
        Silent
    };

    NetworkLinkPace() = default;
    ~NetworkLinkPace() override;
    NetworkLinkPace(const NetworkLinkPace &) = delete;
    NetworkLinkPace &operator=(const NetworkLinkPace &) = delete;

    // A new connection, by its socket's descriptor: takes a hold of it,
    // turns off the coalescing of small writes (a command waits for no
    // acknowledgement of the one before) and has the system probe it while
    // quiet. False when the descriptor is not a connected TCP socket.
    bool attach(qintptr descriptor);
    // Lets go of the connection, settling the count first; with reset, the
    // system ends it at once rather than retrying what is unacknowledged.
    void detach(bool reset = false);
    bool attached() const { return m_line >= 0; }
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
    Liveness liveness() const { return m_liveness; }
    // The round trip the system measures, in ms (0 before the first).
    qint64 roundTripMs() const { return m_roundTripMs; }
    // How long ago the server's end was last heard from, at the last look.
    qint64 quietMs() const { return m_quietMs; }

    qint64 rate() const override { return m_drain.rate(); }
    qint64 handAhead() const override;
    qint64 correctionBound() const override;

private:
    void reset();

    int m_line = -1;
    qint64 m_ackedBase = 0;
    qint64 m_handed = 0;
    std::deque<End> m_ends; // offsets here are positions on the connection
    quint64 m_left = 0;
    LinkDrainRate m_drain;
    qint64 m_roundTripMs = 0;
    qint64 m_quietMs = 0;
    qint64 m_lastAcked = 0;
    qint64 m_stalledSinceMs = -1;
    Liveness m_liveness = Liveness::Live;
};

#endif // NETWORKLINKPACE_H
