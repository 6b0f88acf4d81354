#include "ReceiverServerConnection.h"

#include <algorithm>
#include <array>
#include <iterator>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// The kernel's state of a connection ended outright (TCP_CLOSE), which
// <linux/tcp.h> does not name.
constexpr int connectionClosed = 7;

bool readInfo(int line, tcp_info &info)
{
    info = tcp_info{};
    socklen_t size = sizeof info;
    return line >= 0 && ::getsockopt(line, IPPROTO_TCP, TCP_INFO, &info, &size) == 0;
}
#endif

} // namespace

ReceiverServerConnection::~ReceiverServerConnection()
{
    detach();
}

bool ReceiverServerConnection::attach(qintptr descriptor)
{
    detach();
    reset();
#ifdef Q_OS_LINUX
    if (descriptor < 0)
        return false;
    m_line = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    if (m_line < 0)
        return false;
    // A command of a few bytes goes at once, not once the server's end has
    // acknowledged the one before: over a long round trip that wait would
    // be the round trip itself, and the server's delayed acknowledgement
    // on top of it.
    const int on = 1;
    ::setsockopt(m_line, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A quiet connection is probed, so that a server gone silent owes an
    // answer. No user time-out: the system would end also a connection
    // whose server answers every probe of a shut window, one only slow to
    // read; whether the server answers is judged at each look instead.
    const int idle = IdleProbeMs / 1000;
    const int interval = 1;
    const int probes = SilenceMs / 1000;
    ::setsockopt(m_line, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(m_line, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(m_line, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(m_line, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    tcp_info info{};
    if (!readInfo(m_line, info)) {
        ::close(m_line);
        m_line = -1;
        return false;
    }
    // What the connection's setting up counted, if anything.
    m_ackedBase = qint64(info.tcpi_bytes_acked);
    return true;
#else
    Q_UNUSED(descriptor);
    return false;
#endif
}

void ReceiverServerConnection::detach(bool resetIt)
{
    if (m_line < 0)
        return;
    // The last word on what arrived, before the hold goes.
    settle();
    m_lastAcked = std::max(m_lastAcked, acknowledged());
#ifdef Q_OS_LINUX
    if (resetIt) {
        const linger now{1, 0};
        ::setsockopt(m_line, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(m_line);
#else
    Q_UNUSED(resetIt);
#endif
    m_line = -1;
}

void ReceiverServerConnection::acknowledgeRead()
{
#ifdef Q_OS_LINUX
    // Not a lasting setting: the system goes back to delaying as soon as
    // this end answers quickly, so it is asked again at every read.
    const int on = 1;
    if (m_line >= 0)
        ::setsockopt(m_line, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void ReceiverServerConnection::reset()
{
    m_ackedBase = 0;
    m_handed = 0;
    m_ends.clear();
    m_left = 0;
    m_drain.reset();
    m_keptUp.clear();
    m_keptUpSinceMs = -1;
    m_keptUpMs = -1;
    m_carried = 0;
    m_carriedRate = 0;
    m_filledLately = false;
    m_roundTripMs = 0;
    m_quietMs = 0;
    m_lastAcked = 0;
    m_stalledSinceMs = -1;
    m_steps.clear();
    m_lastEdge = 0;
    m_lastWindow = 0;
    m_windowShowsUnread = false;
    m_widestWindow = 0;
    m_unread = 0;
    m_unreadShown = 0;
    m_readFromMs = -1;
    m_sent = 0;
    m_bufferFilled = false;
    m_overdue = false;
    m_owed = false;
    m_rates.clear();
    m_clearRates.clear();
    m_edges.clear();
    m_paces.clear();
    m_readPace = 0;
    m_waitedSinceMs = -1;
    m_droppedMs = -1;
    m_liveness = Liveness::Live;
}

bool ReceiverServerConnection::wasReset() const
{
#ifdef Q_OS_LINUX
    // A server's close leaves this end waiting to close in turn; a reset
    // has ended it outright.
    tcp_info info{};
    return readInfo(m_line, info) && info.tcpi_state == connectionClosed;
#else
    return false;
#endif
}

void ReceiverServerConnection::handed(qint64 bytes, const QList<End> &ends)
{
    for (const End &end : ends)
        m_ends.push_back({end.number, m_handed + end.offset});
    m_handed += bytes;
    // A sender of tiny blocks to a server that takes nothing: the oldest
    // are given up on, and count as left once a later one is acknowledged.
    while (m_ends.size() > EndsKept)
        m_ends.pop_front();
}

qint64 ReceiverServerConnection::acknowledged() const
{
#ifdef Q_OS_LINUX
    // The system's own count of what the server's end acknowledged: it
    // holds whatever path the bytes took through the socket to it.
    tcp_info info{};
    if (readInfo(m_line, info))
        return std::min(qint64(info.tcpi_bytes_acked) - m_ackedBase, m_handed);
#endif
    return m_lastAcked;
}

qint64 ReceiverServerConnection::systemHeld() const
{
#ifdef Q_OS_LINUX
    int held = 0;
    if (m_line >= 0 && ::ioctl(m_line, SIOCOUTQ, &held) == 0)
        return std::max(held, 0);
#endif
    return 0;
}

quint64 ReceiverServerConnection::left() const
{
    if (m_ends.empty() || m_line < 0)
        return m_left;
    const qint64 acked = acknowledged();
    const auto past =
        std::upper_bound(m_ends.begin(), m_ends.end(), acked,
                         [](qint64 position, const End &end) { return position < end.offset; });
    return past == m_ends.begin() ? m_left : std::max(m_left, std::prev(past)->number);
}

void ReceiverServerConnection::settle()
{
    if (m_ends.empty() || m_line < 0)
        return;
    const qint64 acked = acknowledged();
    while (!m_ends.empty() && m_ends.front().offset <= acked) {
        m_left = std::max(m_left, m_ends.front().number);
        m_ends.pop_front();
    }
}

ReceiverServerConnection::Figures ReceiverServerConnection::figures() const
{
    Figures f;
#ifdef Q_OS_LINUX
    tcp_info info{};
    if (!readInfo(m_line, info))
        return f;
    f.roundTripMs = info.tcpi_rtt > 0 ? std::max<qint64>(1, info.tcpi_rtt / 1000) : 0;
    f.acknowledged = acknowledged();
    f.unacknowledged = info.tcpi_unacked;
    f.probes = info.tcpi_probes;
    f.systemHeld = systemHeld();
    f.notSent = info.tcpi_notsent_bytes;
    // Heard from: an acknowledgement (a probe's answer included) or data.
    f.quietMs = std::min<qint64>(info.tcpi_last_ack_recv, info.tcpi_last_data_recv);
    f.window = info.tcpi_snd_wnd;
    f.windowUnit = qint64(1) << info.tcpi_snd_wscale;
    f.segment = info.tcpi_snd_mss;
#endif
    return f;
}

void ReceiverServerConnection::look(qint64 nowMs, qint64 held, bool queued)
{
    if (m_line < 0)
        return;
    settle();
    judge(nowMs, figures(), held, queued);
}

void ReceiverServerConnection::judge(qint64 nowMs, const Figures &f, qint64 held, bool queued)
{
    if (f.roundTripMs > 0)
        m_roundTripMs = f.roundTripMs;
    // Only while bytes wait for the link does what it drains tell what it
    // carries: in the road, the link holding all it may, or in the system,
    // held back by the server's window. It tells it only over a round trip
    // at least, since for a round trip after the first bytes nothing can
    // come back.
    m_drain.look(nowMs, f.acknowledged, queued || f.notSent > 0, m_roundTripMs);
    m_quietMs = f.quietMs;
    m_widestWindow = std::max(m_widestWindow, f.window);
    m_windowShowsUnread = m_widestWindow <= WindowShowsUnreadMost;
    // The window is told only with the server's answers, so it is
    // freshest while bytes wait for one.
    const qint64 fell = f.systemHeld > 0 ? m_widestWindow - f.window : 0;
    // The server cannot have read before its first acknowledgement was
    // heard: what it can have read since is then never counted high,
    // however the first round trips were measured on a busy machine.
    if (m_readFromMs < 0 && f.acknowledged > 0)
        m_readFromMs = nowMs - f.quietMs;
    see(nowMs, f);
    m_bufferFilled = fell > 0 && 2 * fell >= m_widestWindow;
    // Where the window shows what the server holds unread, its edge moves
    // on by what the server read. The edge is told only with the server's
    // answers, which come seconds apart from a slow reader: it is timed by
    // when each was heard, not by the look. What it moved over a few
    // seconds is the server's pace only where it had more than it read all
    // along: where bytes waited here all along, or its buffer was seen
    // mostly full. Elsewhere it read what it was given, and its system may
    // have held its window back meanwhile: it counts its buffer in memory,
    // not bytes, and after a burst of small segments it offers less, its
    // edge put for a second or two while it reads on. Taken for its pace,
    // that would have corrections dropped that it reads in time. Its
    // system's steps of about a segment make a pace read over a few
    // seconds that much off either way: the least of those read over
    // ReadPaceKeptMs is taken, so no step has it handed more than it reads;
    // a pace read low comes back up, since what is handed ahead covers a
    // second beyond the round trip and the server reads that too.
    const bool waiting = queued || f.notSent > 0;
    if (!waiting)
        m_waitedSinceMs = -1;
    else if (m_waitedSinceMs < 0)
        m_waitedSinceMs = nowMs;
    const qint64 edge = f.acknowledged + f.window;
    if (m_windowShowsUnread) {
        const qint64 heardMs = nowMs - f.quietMs;
        if (m_edges.empty() || heardMs > m_edges.back().ms) {
            m_edges.push_back({heardMs, edge, 3 * f.window <= m_widestWindow});
            while (m_edges.size() > 2 && nowMs - m_edges[1].ms > SteadyRateMs)
                m_edges.pop_front();
            // Over all the edges kept, where the server's buffer was seen
            // mostly full among them; else over those heard since bytes
            // began to wait here.
            auto from = m_edges.begin();
            if (!edgesSeenFull())
                from =
                    m_waitedSinceMs < 0
                        ? m_edges.end()
                        : std::lower_bound(m_edges.begin(), m_edges.end(), m_waitedSinceMs,
                                           [](const EdgeAt &at, qint64 ms) { return at.ms < ms; });
            const qint64 spanMs = from == m_edges.end() ? 0 : m_edges.back().ms - from->ms;
            if (spanMs >= SteadyRateMs / 2)
                m_paces.push_back({heardMs, std::max<qint64>(1, (m_edges.back().edge - from->edge) *
                                                                    1000 / spanMs)});
        }
        while (!m_paces.empty() && nowMs - m_paces.front().ms > ReadPaceKeptMs)
            m_paces.pop_front();
        m_readPace = 0;
        for (const PaceAt &at : m_paces)
            m_readPace = m_readPace > 0 ? std::min(m_readPace, at.pace) : at.pace;
    } else {
        m_edges.clear();
        m_paces.clear();
        m_readPace = 0;
    }
    // What the link carries while it keeps up is a floor to its rate: a
    // rate taken while bytes waited may be a stall's.
    if (!waiting && 16 * (m_widestWindow - f.window) <= m_widestWindow) {
        if (m_keptUpSinceMs < 0) {
            m_keptUpSinceMs = nowMs;
            m_keptUp.clear();
        }
        m_keptUp.push_back({nowMs, f.acknowledged});
        while (nowMs - m_keptUp.front().ms > SteadyRateMs)
            m_keptUp.pop_front();
        const qint64 spanMs = nowMs - m_keptUp.front().ms;
        if (nowMs - m_keptUpSinceMs >= SteadyRateMs && spanMs > 0) {
            m_carried = (f.acknowledged - m_keptUp.front().acked) * 1000 / spanMs;
            m_keptUpMs = nowMs;
        }
    } else {
        m_keptUpSinceMs = -1;
    }
    if (m_drain.measured()) {
        m_rates.push_back({nowMs, m_drain.rate(), m_bufferFilled});
        while (nowMs - m_rates.front().ms > SteadyRateMs)
            m_rates.pop_front();
    }
    m_filledLately =
        std::any_of(m_rates.begin(), m_rates.end(), [](const RateAt &at) { return at.filled; });
    if (m_filledLately || m_windowShowsUnread) {
        m_clearRates.clear();
    } else if (m_drain.measured()) {
        while (!m_clearRates.empty() && m_clearRates.back().rate <= m_drain.rate())
            m_clearRates.pop_back();
        m_clearRates.push_back({nowMs, m_drain.rate()});
    }
    while (!m_clearRates.empty() && nowMs - m_clearRates.front().ms > CarriedKeptMs)
        m_clearRates.pop_front();
    const bool backlog = m_windowShowsUnread ? edgesSeenFull() : m_filledLately;
    m_carriedRate =
        m_keptUpMs >= 0 && nowMs - m_keptUpMs <= CarriedKeptMs && !backlog ? m_carried : 0;
    // An answer is owed for bytes on their way, or for probes sent: those
    // of a quiet connection, or of a shut window. One probe may be on its
    // way across a long round trip; a second means the first had none.
    const bool owed = f.unacknowledged > 0 || f.probes >= 2;
    m_owed = owed;
    m_overdue = owed && m_quietMs >= m_roundTripMs + AnswerDueMs;
    // Taking: where the window shows what the server holds unread, the
    // edge of what it will take moved on, as it read some of it. What it
    // acknowledges alone does not tell there: a server that reads nothing
    // acknowledges what its buffer has room for, and the edge then moves
    // only by its window's rounding, less than the unit the window is told
    // in. Where the window does not show it, acknowledging more, or
    // offering a wider window.
    const bool took = m_windowShowsUnread ? edge >= m_lastEdge + std::max<qint64>(1, f.windowUnit)
                                          : f.acknowledged > m_lastAcked || f.window > m_lastWindow;
    if (took)
        m_lastEdge = edge;
    m_lastWindow = f.window;
    // A step is kept whether or not it was said not taking meanwhile: a
    // reader whose steps are all longer than NotTakingMs is said so at its
    // first step alone, and a pause among steady steps is outvoted.
    if (took && m_stalledSinceMs >= 0 && nowMs - m_stalledSinceMs >= StepLeastMs) {
        m_steps.push_back(nowMs - m_stalledSinceMs);
        if (m_steps.size() > StepsKept)
            m_steps.pop_front();
    }
    if (took || (held == 0 && !queued) || m_stalledSinceMs < 0)
        m_stalledSinceMs = nowMs;
    m_lastAcked = std::max(m_lastAcked, f.acknowledged);
    if (owed && m_quietMs >= SilenceMs)
        m_liveness = Liveness::Silent;
    else if (!m_overdue && nowMs - m_stalledSinceMs >= notTakingAfterMs())
        m_liveness = Liveness::NotTaking;
    else
        m_liveness = Liveness::Live;
}

qint64 ReceiverServerConnection::notTakingAfterMs() const
{
    if (m_steps.empty())
        return NotTakingMs;
    // The step the middle of the time they spanned lies in, not the middle
    // of their count: a reader whose system reopens its window now in a
    // long step, now in a few short ones (as its buffer grows under a
    // stream far faster than it reads) spends most of its time in the long
    // ones, and is not said not taking at each of them. A pause spans less
    // than the steady steps kept beside it together, and does not count
    // once a few are; just after it, a second one is said only later.
    std::array<qint64, StepsKept> steps{};
    const auto end = std::copy(m_steps.begin(), m_steps.end(), steps.begin());
    std::sort(steps.begin(), end);
    qint64 total = 0;
    for (auto it = steps.begin(); it != end; ++it)
        total += *it;
    qint64 spanned = 0;
    qint64 middle = *steps.begin();
    for (auto it = steps.begin(); it != end; ++it) {
        middle = *it;
        spanned += *it;
        if (2 * spanned >= total)
            break;
    }
    return std::max<qint64>(NotTakingMs, StepsTimes * middle);
}

bool ReceiverServerConnection::edgesSeenFull() const
{
    return std::any_of(m_edges.begin(), m_edges.end(), [](const EdgeAt &at) { return at.full; });
}

qint64 ReceiverServerConnection::unreadOf(qint64 nowMs, const Figures &f, bool shownOnly) const
{
    if (m_windowShowsUnread) {
        // A buffer of a set size offers as window what it has free: it
        // fell by what was acknowledged and not read. A server that read
        // since says so only once its window has grown a good deal, so
        // the older the last figure, the more the server has read at its
        // pace. Taking it at its word would hold back a link whose server
        // has read all; taking none of it would hand a slow reader's full
        // buffer as much again.
        const qint64 shown =
            std::max<qint64>(0, m_widestWindow - f.window - steadyRate() * f.quietMs / 1000);
        if (shownOnly)
            return shown;
        // Its system tells its free room in whole segments of its own
        // reckoning, and its room outgrows the first window it offered:
        // a buffer filling holds up to a segment more than the window's
        // fall shows, just where its reader's backlog nears the bound. That
        // much more is counted there, though never more than its reader
        // reads in HiddenReadMs: at a slow pace a segment would take all of
        // the two frames' floor and leave its reader idle. Only while it is
        // fed more than it reads, as corrections dropped for it lately
        // tell: a reader that keeps up has a buffer filled by a burst
        // drained faster than its pace, which is read as what came to it,
        // and little lies there between the bound and what the link is
        // handed; counted, that would drop corrections it reads in time.
        const bool filling = f.systemHeld > 0 &&
                             2 * (m_widestWindow - f.window) >= m_widestWindow &&
                             m_droppedMs >= 0 && nowMs - m_droppedMs <= ReadPaceKeptMs;
        const qint64 hidden = filling
                                  ? std::min(std::clamp<qint64>(f.segment - 1, 0, m_widestWindow),
                                             steadyRate() * HiddenReadMs / 1000)
                                  : 0;
        if (rateKnown() || m_readFromMs < 0)
            return shown + hidden;
        // The first window a server's system offers is its buffer's room
        // rounded down to whole segments, and it widens to the whole room
        // only as data comes: a slow reader's buffer then holds up to a
        // segment more than the window's fall shows, just while the
        // road's bound rests on the guessed pace. At that pace, the server
        // has read no more than it could since the first bytes reached
        // it; a reader faster than the guess shows it in the window, which
        // never falls by less than it holds, less that segment.
        const qint64 beyondGuess =
            f.acknowledged - steadyRate() * std::max<qint64>(0, nowMs - m_readFromMs) / 1000;
        const qint64 roomMost =
            m_widestWindow + std::clamp<qint64>(f.segment - 1, 0, m_widestWindow) - f.window;
        return std::max(shown, std::min(beyondGuess, roomMost));
    }
    // A buffer that grows as data comes offers less than it has free, and
    // shows what it holds unread only once it fills: with nothing held for
    // the server, its last figure may be long out of date.
    return f.systemHeld > 0 ? std::max<qint64>(0, m_widestWindow - f.window) : 0;
}

void ReceiverServerConnection::see(qint64 nowMs)
{
    if (m_line >= 0)
        see(nowMs, figures());
}

void ReceiverServerConnection::see(qint64 nowMs, const Figures &f)
{
    m_unread = unreadOf(nowMs, f, false);
    m_unreadShown = unreadOf(nowMs, f, true);
    m_sent = std::max<qint64>(0, f.systemHeld - f.notSent);
}

qint64 ReceiverServerConnection::sentBeyondTravel() const
{
    if (m_windowShowsUnread || m_bufferFilled)
        return 0;
    return std::max<qint64>(0, m_sent - steadyRate() * travelMs() / 1000);
}

bool ReceiverServerConnection::rateKnown() const
{
    return m_drain.measured() && (!m_windowShowsUnread || m_readPace > 0 || m_carriedRate > 0);
}

qint64 ReceiverServerConnection::handAhead() const
{
    const qint64 trip = m_roundTripMs + HandBeyondRoundTripMs;
    // A guessed rate may be far below what the link carries: the floor
    // lets it show more. A measured one is the link's own, and what is
    // handed beyond it only waits at the server's end, growing older.
    const qint64 least = rateKnown() ? HandLeast : HandFloor;
    return std::clamp(steadyRate() * trip / 1000, least, HandMost);
}

qint64 ReceiverServerConnection::handLimit() const
{
    // Bytes beyond a window can only wait in the system, where no
    // correction among them can be given up any more: a slow reader's
    // would hold fresh ones back for seconds once its pace is known. Here
    // they wait where the oldest can still be dropped.
    if (!rateKnown() && m_windowShowsUnread)
        return std::min(handAhead(), std::max(m_widestWindow, HandLeast));
    return handAhead();
}

qint64 ReceiverServerConnection::steadyRate() const
{
    // The server's own pace, once seen, is the most it is handed at: what
    // it acknowledged is no measure of that where its window shows what it
    // has not read, since its buffer takes a window's worth a round trip
    // whatever it reads.
    if (m_windowShowsUnread) {
        const qint64 read = m_readPace > 0 ? std::min(rate(), m_readPace)
                            : rateKnown()  ? rate()
                                           : LinkDrainRate::FirstRate;
        return std::max(read, carriedRate());
    }
    qint64 least = rate();
    if (m_filledLately)
        for (const RateAt &at : m_rates)
            least = std::min(least, at.rate);
    else if (!m_clearRates.empty())
        least = std::max(least, m_clearRates.front().rate);
    return std::max(least, carriedRate());
}
