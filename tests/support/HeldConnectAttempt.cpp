#include "HeldConnectAttempt.h"

#include "ReceiverServer.h"
#include "ShellWindow.h"
#include "time_limits.h"

#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

HeldConnectAttempt::~HeldConnectAttempt()
{
    closeAll();
}

void HeldConnectAttempt::closeAll()
{
    for (int *fd : {&m_taken, &m_first, &m_listener})
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
}

bool HeldConnectAttempt::hold(ShellWindow &window)
{
    closeAll();
    // A queue of no more than one connection, taken by a first one.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_first = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || m_first < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        ::connect(m_first, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_held.start();
    return ReceiverServer::dialWindow(window, QStringLiteral("127.0.0.1"), quint16(m_port)) &&
           window.serverLinkBeingMade();
}

int HeldConnectAttempt::outcomeGuardMs() const
{
    return time_limit(30000) + 2 * int(m_held.elapsed());
}

bool HeldConnectAttempt::letIn(ShellWindow &window)
{
    if (m_listener < 0)
        return false;
    m_taken = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_taken < 0)
        return false;
    // The window's next request finds room.
    return QTest::qWaitFor([&] { return !window.serverLinkBeingMade(); }, outcomeGuardMs()) &&
           window.roadToServer();
}

bool HeldConnectAttempt::refuse(ShellWindow &window)
{
    closeAll();
    return QTest::qWaitFor([&] { return !window.serverLinkBeingMade(); }, outcomeGuardMs());
}
