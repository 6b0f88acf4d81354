/*
 * Asks the kernel about TCP connections by handle: one function finds the matching end within this
 * process, the others read counts for a single end without consuming its data.
 */
#include "tcp_ends.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

int tcp_end_in_process(int fd)
{
    sockaddr_storage here{}, there{};
    socklen_t hereSize = sizeof here, thereSize = sizeof there;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&here), &hereSize) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr *>(&there), &thereSize) != 0)
        return -1;
    const QStringList handles = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files);
    for (const QString &name : handles) {
        const int other = name.toInt();
        sockaddr_storage mine{}, peer{};
        socklen_t mineSize = sizeof mine, peerSize = sizeof peer;
        // The two ends mirror each other: for an fd at port 5000 with its peer at 40000, the match
        // sits at 40000 with its peer at 5000. Handles that are not connected sockets fail one of
        // the calls and are passed over.
        if (other != fd &&
            ::getsockname(other, reinterpret_cast<sockaddr *>(&mine), &mineSize) == 0 &&
            ::getpeername(other, reinterpret_cast<sockaddr *>(&peer), &peerSize) == 0 &&
            mineSize == thereSize && peerSize == hereSize &&
            std::memcmp(&mine, &there, mineSize) == 0 && std::memcmp(&peer, &here, peerSize) == 0)
            return other;
    }
    return -1;
}

qint64 tcp_bytes_acknowledged(int fd)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    // The kernel sets size to what it filled in, which may stop short of this field on an older
    // system.
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
        return -1;
    // The count takes in the connection's opening, one in sequence.
    return std::max<qint64>(0, qint64(info.tcpi_bytes_acked) - 1);
}

qint64 tcp_bytes_unread(int fd)
{
    int unread = 0;
    // A failure reads as nothing unread, not as -1.
    if (fd < 0 || ::ioctl(fd, SIOCINQ, &unread) != 0)
        return 0;
    return unread;
}
