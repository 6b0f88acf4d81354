#ifndef LINKDRAINRATE_H
#define LINKDRAINRATE_H

#include <QtGlobal>
#include <deque>

// How fast a link whose pace nobody states (a socket to a receiver server)
// has lately passed on what waited for it. Only the spans during which
// bytes waited count: an idle link tells nothing of what it could carry.
class LinkDrainRate
{
public:
    // The busy time the rate is taken over, the latest first.
    static constexpr qint64 WindowMs = 3000;
    // Less busy time than this tells too little: the last rate stands.
    static constexpr qint64 LeastBusyMs = 100;
    // Until a rate is known: a 9600-baud line's, the slowest a receiver
    // commonly runs at, so that a slow link is not handed much at first.
    static constexpr qint64 FirstRate = 960;

    // A look at the link at nowMs (never decreasing): drained is what it
    // has passed on in all, waiting whether bytes now wait for it. A link
    // whose word on what it passed on comes late (a round trip) tells its
    // rate only over leastBusyMs of busy time at least, taken over a window
    // twice that where it is longer than WindowMs.
    void look(qint64 nowMs, qint64 drained, bool waiting, qint64 leastBusyMs = LeastBusyMs);
    // Bytes per second.
    qint64 rate() const { return m_rate; }
    // Whether rate() was measured, or is still FirstRate.
    bool measured() const { return m_measured; }
    void reset();

private:
    struct Span
    {
        qint64 ms;
        qint64 bytes;
    };
    std::deque<Span> m_spans;
    qint64 m_busyMs = 0;
    qint64 m_busyBytes = 0;
    qint64 m_lastMs = -1;
    qint64 m_lastDrained = 0;
    bool m_lastWaiting = false;
    qint64 m_rate = FirstRate;
    bool m_measured = false;
};

#endif // LINKDRAINRATE_H
