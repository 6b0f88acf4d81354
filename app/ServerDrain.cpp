#include "ServerDrain.h"

#include <algorithm>

namespace {

// A pace is taken over at least this much time in which bytes waited: a
// reader's buffer takes in its room at once on top of what it reads, and
// over less time that room would count as pace.
constexpr qint64 PaceLeastMs = 2000;

} // namespace

void ServerDrain::reset()
{
    *this = ServerDrain();
}

void ServerDrain::look(const Look &look)
{
    m_widest = std::max(m_widest, look.window);
    const bool held = look.onTheWay + look.unsent > 0;
    const qint64 fell = m_widest - look.window;
    // The edge of what its window lets in moves on only when its system
    // tells it has read more, in steps of thousands of bytes behind a
    // default buffer: between them its reader reads on at its pace.
    const qint64 edge = look.acknowledged + look.window;
    if (edge != m_edge) {
        m_edge = edge;
        m_edgeMs = look.nowMs;
    }
    // A buffer its system grows tells what its reader read only now and
    // then: until its pace is measured its reader is taken to read as the
    // slowest common line does, or nothing would go to bring the next word.
    const bool growing = m_widest > SetBufferMost;
    const qint64 readsAt = !m_readerBehind ? 0
                           : paceKnown()   ? pace()
                           : growing       ? LinkDrainRate::FirstRate
                                           : 0;
    const qint64 readSince = readsAt * (look.nowMs - m_edgeMs) / 1000;
    // Without bytes on their way the window's last word may be long out of
    // date; a reader behind is still taken at it, less what it read since.
    m_unread = held || m_readerBehind ? std::max<qint64>(0, fell - readSince) : 0;
    const qint64 shownUnread = m_unread;
    // The window's word is fresh while bytes go its way, or went within a
    // round trip and more: a server's system tells what its reader read
    // unasked only once it has read much, or once a window it shut opens.
    const bool fresh = held || look.window <= 0 ||
                       look.nowMs - m_acknowledgedMs <= look.roundTripMs + BeyondRoundTripMs;
    // A small buffer's window holds its room while its system takes in a
    // little more, and steps by a segment as its reader reads: what it
    // shows unread may be short by as much. Behind a reader that is
    // behind, what its server acknowledged went in and its pace went out.
    // Found behind only after looks, so m_last is the look before.
    if (m_readerBehind && paceKnown()) {
        m_heldMilli =
            std::max<qint64>(0, m_heldMilli - readerPace() * (look.nowMs - m_last.nowMs)) +
            1000 * (look.acknowledged - m_last.acknowledged);
        m_heldMilli = std::min(m_heldMilli, 1000 * (m_widest + look.segment));
        // With nothing on its way and nothing taken in for a round trip
        // and more, the pace read may be a window's old word: the window's
        // own fall stands, or nothing would go to bring a fresh one.
        if (!fresh)
            m_heldMilli = std::min(m_heldMilli, 1000 * m_unread);
        // A buffer its system grows may never offer its first window
        // again, nor let it fall while bytes pile up: what its window shows
        // fallen bounds what it holds, and what was handed less what its
        // reader read since tells it.
        m_unread = growing ? std::min(m_unread, m_heldMilli / 1000)
                           : std::max(m_unread, m_heldMilli / 1000);
    } else {
        m_heldMilli = 1000 * m_unread;
    }
    // A window may stay short of the widest it offered by a little while
    // its reader keeps up. It hides no more than a segment of what its
    // reader has yet to read: a reader that reads at the pace taken shows
    // its buffer all but empty for long too, and only one that read much
    // more than what its pace had it hold is faster than it was.
    if (!m_readerBehind || !held || fell > look.segment / 2 ||
        m_heldMilli / 1000 <= fell + look.segment)
        m_emptySinceMs = look.nowMs;
    if (!held || fell > 0)
        m_widestSinceMs = look.nowMs;
    if (look.acknowledged != m_last.acknowledged)
        m_acknowledgedMs = look.nowMs;
    // Half full, and for a while: more than a window's wavering while its
    // system grows the buffer under a fast reader. A reader behind shows
    // its buffer empty only once it has caught up, in the window it
    // offers for bytes on their way: with none, its last word is old.
    const bool full = m_widest > 0 && (2 * fell >= m_widest || fell >= BehindMost);
    if (!full)
        m_fullSinceMs = -1;
    else if (m_fullSinceMs < 0)
        m_fullSinceMs = look.nowMs;
    if (!m_readerBehind && full && look.nowMs - m_fullSinceMs >= BehindLeastMs) {
        m_readerBehind = true;
        // Its pace is what it reads from now on: what its buffer took in
        // on top of that while it filled is no part of it.
        m_drained.reset();
        m_word = Word();
        m_behindSinceMs = look.nowMs;
        m_behindAcknowledged = look.acknowledged;
    } else if (m_readerBehind &&
               ((look.onTheWay + look.unsent >= readerShare() &&
                 look.nowMs - m_widestSinceMs >= look.roundTripMs + BehindLeastMs) ||
                look.nowMs - m_emptySinceMs >= look.roundTripMs + EmptyLeastMs)) {
        // Caught up with all it may be handed, its window at its widest
        // for longer than a round trip, or shown empty for seconds: a
        // reader the road kept short, its late corrections dropped, shows
        // its buffer empty now and then too, till what is on its way
        // comes in.
        m_readerBehind = false;
        m_drained.reset();
    }
    // Bytes waited for the link: here, in the system, or at the server's
    // end for its reader; only then does what it acknowledged tell what it
    // drains. A reader behind that found its buffer empty read less than
    // it can, and a window's old word tells nothing of what it read.
    const bool waited = m_readerBehind ? shownUnread > 0 && fresh : look.queued || look.unsent > 0;
    // A reader's own pace shows in the edge of what its window lets in,
    // which moves on only as it reads, and which its system tells unasked
    // once it has read enough: also while nothing is on its way to it.
    const qint64 drained = m_readerBehind ? edge : look.acknowledged;
    m_drained.look(look.nowMs, drained, waited, std::max(look.roundTripMs, PaceLeastMs));
    if (m_readerBehind && growing)
        countWord(look, edge);
    m_last = look;
    const qint64 sends = look.roundTripMs > 0 ? look.congestion * 1000 / look.roundTripMs : 0;
    while (!m_sends.empty() && m_sends.back().sends <= sends)
        m_sends.pop_back();
    m_sends.push_back({look.nowMs, sends});
    while (look.nowMs - m_sends.front().ms > CutHeldMs)
        m_sends.pop_front();
}

void ServerDrain::countWord(const Look &look, qint64 edge)
{
    // A word of its window: an acknowledgement, or the edge moved on.
    if (m_word.seen && edge == m_word.edge && look.acknowledged == m_word.acknowledged)
        return;
    // Its system tells what its reader read unasked only once the reader
    // has freed much of its buffer, late after an acknowledgement, and a
    // window that did not fall while bytes came in tells only that its
    // reader took all it was fed. Only the span between two such unasked
    // words tells its pace, and only once a third shows its reader still
    // reading past the span's end.
    const bool unasked = m_word.seen && look.acknowledged == m_word.acknowledged;
    if (unasked && m_word.pendingMs > 0) {
        m_word.countedMs += m_word.pendingMs;
        m_word.read += m_word.pendingRead;
    }
    m_word.pendingMs = unasked && m_word.unasked ? look.nowMs - m_word.ms : 0;
    m_word.pendingRead = edge - m_word.edge;
    m_word.seen = true;
    m_word.unasked = unasked;
    m_word.edge = edge;
    m_word.acknowledged = look.acknowledged;
    m_word.ms = look.nowMs;
}

qint64 ServerDrain::pace() const
{
    if (m_readerBehind && m_widest > SetBufferMost)
        return m_word.countedMs >= PaceLeastMs
                   ? std::max<qint64>(1, m_word.read * 1000 / m_word.countedMs)
                   : 0;
    const qint64 drained = m_drained.measured() ? m_drained.rate() : 0;
    if (m_readerBehind)
        return drained;
    // What the system sends a round trip: a link still speeding up (its
    // congestion window grows every round trip) drains more than it was
    // seen to over the seconds before.
    return std::max(drained, m_sends.empty() ? 0 : m_sends.front().sends);
}

bool ServerDrain::paceKnown() const
{
    if (m_readerBehind && m_widest > SetBufferMost)
        return pace() > 0;
    return pace() > 0 && (m_readerBehind ? m_drained.measured() : m_last.roundTripMs > 0);
}

qint64 ServerDrain::readerPace() const
{
    // A reader the road left idle now and then shows a pace no more than
    // it was handed, and its corrections, judged by it, would be dropped
    // ever more: it reads at least what its server took in over all the
    // time it was behind.
    const qint64 spanMs = m_last.nowMs - m_behindSinceMs;
    // Behind a buffer its system grows, what it took in is what it was
    // handed, which tells nothing of its reader.
    const qint64 took = spanMs >= PaceLeastMs && m_widest <= SetBufferMost
                            ? (m_last.acknowledged - m_behindAcknowledged) * 1000 / spanMs
                            : 0;
    return std::max<qint64>({1, pace(), took});
}

qint64 ServerDrain::readerShare() const
{
    const qint64 reads = paceKnown() ? pace() * (m_last.roundTripMs + BeyondRoundTripMs) / 1000 : 0;
    // A buffer its system grows tells what its reader read only in steps
    // of a few KB: handed less, its reader idles between them.
    return std::max(m_widest <= SetBufferMost ? Least : GrowingLeast, reads);
}

qint64 ServerDrain::room() const
{
    const qint64 sendable = std::min(m_last.congestion, m_last.window);
    qint64 room = std::max(Least, sendable) - m_last.unsent;
    if (m_widest <= SetBufferMost)
        room = std::min(room, m_last.window - m_last.onTheWay - m_last.unsent);
    if (m_readerBehind) {
        room = std::min(room, readerShare() - (m_last.onTheWay + m_last.unsent + m_unread));
    }
    return std::max<qint64>(0, room);
}

bool ServerDrain::late(qint64 waitedMs, qint64 aheadHere) const
{
    if (!paceKnown())
        return false;
    // The first in line to an idle link is judged by its wait alone: a
    // pace read while the reader's window lagged would have every
    // correction dropped, and none would go to bring a fresh word.
    if (m_readerBehind && m_last.onTheWay + m_last.unsent == 0 && aheadHere <= Least / 2)
        return waitedMs > CorrectionWaitMs;
    // Behind a reader that is behind, what is on its way and unread there
    // goes before it at the reader's pace; elsewhere what is on its way
    // only travels, and the pace is what the system sends.
    const qint64 ahead =
        aheadHere + m_last.unsent + (m_readerBehind ? m_last.onTheWay + m_unread : 0);
    return waitedMs + ahead * 1000 / (m_readerBehind ? readerPace() : pace()) > CorrectionWaitMs;
}
