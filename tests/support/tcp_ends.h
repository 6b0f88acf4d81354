#ifndef TCP_ENDS_H
#define TCP_ENDS_H

#include <QtGlobal>

// The other end of the loopback connection on handle fd when this process
// holds it too (a suite's server and the window's socket): found among the
// process's handles by its addresses; -1 when none is.
int tcp_end_in_process(int fd);

// The bytes sent on the connection on handle fd that the peer's end has
// acknowledged, as this end's system knows them: what TCP promises has
// arrived, which may be less than the peer has already read. -1 when the
// system cannot tell.
qint64 tcp_bytes_acknowledged(int fd);

// What the connection's end on handle fd holds unread.
qint64 tcp_bytes_unread(int fd);

#endif // TCP_ENDS_H
