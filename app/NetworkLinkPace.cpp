#include "NetworkLinkPace.h"

#include <algorithm>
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

NetworkLinkPace::~NetworkLinkPace()
{
    detach();
}

bool NetworkLinkPace::attach(qintptr descriptor)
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

void NetworkLinkPace::detach(bool resetIt)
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

void NetworkLinkPace::reset()
{
    m_ackedBase = 0;
    m_handed = 0;
    m_ends.clear();
    m_left = 0;
    m_drain.reset();
    m_roundTripMs = 0;
    m_quietMs = 0;
    m_lastAcked = 0;
    m_stalledSinceMs = -1;
    m_liveness = Liveness::Live;
}

bool NetworkLinkPace::wasReset() const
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

void NetworkLinkPace::handed(qint64 bytes, const QList<End> &ends)
{
    for (const End &end : ends)
        m_ends.push_back({end.number, m_handed + end.offset});
    m_handed += bytes;
    // A sender of tiny blocks to a server that takes nothing: the oldest
    // are given up on, and count as left once a later one is acknowledged.
    while (m_ends.size() > EndsKept)
        m_ends.pop_front();
}

qint64 NetworkLinkPace::acknowledged() const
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

qint64 NetworkLinkPace::systemHeld() const
{
#ifdef Q_OS_LINUX
    int held = 0;
    if (m_line >= 0 && ::ioctl(m_line, SIOCOUTQ, &held) == 0)
        return std::max(held, 0);
#endif
    return 0;
}

quint64 NetworkLinkPace::left() const
{
    if (m_ends.empty() || m_line < 0)
        return m_left;
    const qint64 acked = acknowledged();
    const auto past =
        std::upper_bound(m_ends.begin(), m_ends.end(), acked,
                         [](qint64 position, const End &end) { return position < end.offset; });
    return past == m_ends.begin() ? m_left : std::max(m_left, std::prev(past)->number);
}

void NetworkLinkPace::settle()
{
    if (m_ends.empty() || m_line < 0)
        return;
    const qint64 acked = acknowledged();
    while (!m_ends.empty() && m_ends.front().offset <= acked) {
        m_left = std::max(m_left, m_ends.front().number);
        m_ends.pop_front();
    }
}

void NetworkLinkPace::look(qint64 nowMs, qint64 held, bool queued)
{
#ifdef Q_OS_LINUX
    tcp_info info{};
    if (!readInfo(m_line, info))
        return;
    const qint64 acked = acknowledged();
    settle();
    if (info.tcpi_rtt > 0)
        m_roundTripMs = std::max<qint64>(1, info.tcpi_rtt / 1000);
    // Only while the road waits for the link does what it drains tell what
    // it carries; and it tells it only over a round trip at least, since
    // for a round trip after the first bytes nothing can come back.
    m_drain.look(nowMs, acked, queued, m_roundTripMs);

    // Heard from: an acknowledgement (a probe's answer included) or data.
    m_quietMs = std::min<qint64>(info.tcpi_last_ack_recv, info.tcpi_last_data_recv);
    // An answer is owed for bytes on their way, or for probes sent: those
    // of a quiet connection, or of a shut window. One probe may be on its
    // way across a long round trip; a second means the first had none.
    const bool owed = info.tcpi_unacked > 0 || info.tcpi_probes >= 2;
    const qint64 systemBytes = systemHeld();
    // Bytes wait in the system and none is on its way: the window is shut.
    const bool shut = systemBytes > 0 && info.tcpi_unacked == 0;
    if (acked > m_lastAcked || held == 0 || m_stalledSinceMs < 0)
        m_stalledSinceMs = nowMs;
    m_lastAcked = std::max(m_lastAcked, acked);
    if (owed && m_quietMs >= SilenceMs)
        m_liveness = Liveness::Silent;
    else if (shut && nowMs - m_stalledSinceMs >= NotTakingMs)
        m_liveness = Liveness::NotTaking;
    else
        m_liveness = Liveness::Live;
#else
    Q_UNUSED(nowMs);
    Q_UNUSED(held);
    Q_UNUSED(queued);
#endif
}

qint64 NetworkLinkPace::handAhead() const
{
    const qint64 trip = m_roundTripMs + HandBeyondRoundTripMs;
    return std::clamp(rate() * trip / 1000, HandFloor, HandMost);
}

qint64 NetworkLinkPace::correctionBound() const
{
    return handAhead() + rate() * CorrectionWaitMs / 1000;
}
