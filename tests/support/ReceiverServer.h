#ifndef RECEIVERSERVER_H
#define RECEIVERSERVER_H

// A receiver server on loopback as the main window's network source meets
// one: it takes the window's connection, keeps what the window sends, and
// closes the connection from its end, as a server that goes away does.

#include <QByteArray>
#include <QMetaType>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class QWidget;
class ShellWindow;

// How the window's network source is left down: connected here, then
// closed from this end or reset (as a server that crashes or a line that
// fails does), or silent (as a box powered off or a hung bridge: nothing
// more is acknowledged or sent, and the connection is never closed); or it
// never comes up: refused at a closed loopback port, asked for by a name
// that resolves to nothing, or at an address no connection can go to.
enum class LinkEnd { Closed, Reset, Silent, Refused, NotFound, Unreachable };
Q_DECLARE_METATYPE(LinkEnd)

class ReceiverServer
{
public:
    // readRoom: the receive buffer of the connection in bytes, 0 for the
    // system's own; reading: whether what arrives is taken off the socket.
    // A server that does not read with little room holds the window's bytes
    // in the window's own socket.
    bool listen(int readRoom = 0, bool reading = true);
    // Connects the window's network source here through its tool button
    // and dialog; true once both ends are connected.
    bool connectWindow(ShellWindow &window);
    // Closes the connection from this end; true once the window has found
    // its link down.
    bool close(ShellWindow &window);
    // Closes it without waiting, also from within onData.
    void closeNow();
    // Resets the connection from this end; true once the window has found
    // its link down.
    bool reset(ShellWindow &window);
    // Resets it without waiting, also from within onData.
    void resetNow();
    // The connection's handle at this end, -1 when there is none.
    int handle() const;
    // What this end holds: read, or acknowledged and not yet read.
    qint64 held() const;
    // From now on this end's system takes nothing more of the connection:
    // no byte the window sends is acknowledged, nothing is sent, and the
    // connection stays open. Only the window's own system can find it gone.
    // Needs the suite's network rights (own_network.h): a row skips first
    // where they are missing.
    void stopAnswering();
    // Stops answering; true once the window has found its link down, which
    // its system's timers decide in real time, within seconds.
    bool silence(ShellWindow &window);
    // Leaves the window's network source down as how says, connecting it
    // here first where it is not; true once the window has found it down,
    // or has said why it did not come up.
    bool endLink(ShellWindow &window, LinkEnd how);

    // Has the window's network source connect to host and port through
    // its tool button and dialog, without waiting for the outcome.
    static bool dialWindow(ShellWindow &window, const QString &host, quint16 port);

    QByteArray received;
    // Called as bytes arrive, after they were added to received.
    std::function<void()> onData;

private:
    bool waitDown(ShellWindow &window, const std::function<void()> &end, int guardMs = 5000);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    bool m_reading = true;
};

#endif // RECEIVERSERVER_H
