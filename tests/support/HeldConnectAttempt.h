#ifndef HELDCONNECTATTEMPT_H
#define HELDCONNECTATTEMPT_H

#include <QElapsedTimer>

class ShellWindow;

// A receiver server on loopback whose queue of connections is full: the
// window's attempt to connect to it is neither answered nor refused, its
// requests dropped unanswered, and stays under way until the server makes
// room (the system's next request is let in) or goes away (it is
// refused). The system asks again after 1, 3, 7, 15 s..., in real time.
class HeldConnectAttempt
{
public:
    HeldConnectAttempt() = default;
    HeldConnectAttempt(const HeldConnectAttempt &) = delete;
    HeldConnectAttempt &operator=(const HeldConnectAttempt &) = delete;
    ~HeldConnectAttempt();

    // Has the window's network source connect here through its tool button
    // and dialog; true once its attempt is under way, with no serial port
    // open.
    bool hold(ShellWindow &window);
    // Takes the connection that filled the queue; true once the window's
    // connection is up.
    bool letIn(ShellWindow &window);
    // Closes the server; true once the window's attempt has ended.
    bool refuse(ShellWindow &window);
    // The port it listens at, "127.0.0.1:port" as the window names it.
    int port() const { return m_port; }

private:
    void closeAll();
    // The guard of a wait for the outcome: the system asks again after
    // twice as long as before, so its next request comes within about
    // twice the time the attempt has been held.
    int outcomeGuardMs() const;

    int m_listener = -1;
    int m_first = -1;
    int m_taken = -1;
    int m_port = 0;
    QElapsedTimer m_held;
};

#endif // HELDCONNECTATTEMPT_H
