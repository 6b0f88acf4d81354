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
    m_roundTripMs = 0;
    m_quietMs = 0;
    m_lastAcked = 0;
    m_stalledSinceMs = -1;
    m_steps.clear();
    m_lastEdge = 0;
    m_lastWindow = 0;
    m_widestWindow = 0;
    m_overdue = false;
    m_owed = false;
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
    f.congestion = qint64(info.tcpi_snd_cwnd) * info.tcpi_snd_mss;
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
    m_quietMs = f.quietMs;
    m_widestWindow = std::max(m_widestWindow, f.window);
    const bool windowShowsUnread = m_widestWindow <= WindowShowsUnreadMost;
    const qint64 edge = f.acknowledged + f.window;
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
    const bool took = windowShowsUnread ? edge >= m_lastEdge + std::max<qint64>(1, f.windowUnit)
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
