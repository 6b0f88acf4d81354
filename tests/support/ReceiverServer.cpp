#include "ReceiverServer.h"

#include "NetworkDlg.h"
#include "own_network.h"
#include "ShellWindow.h"
#include "dialog_hooks.h"
#include "tcp_ends.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <linux/filter.h>
#include <sys/socket.h>

bool ReceiverServer::listen(int readRoom, bool reading)
{
    m_reading = reading;
    if (!m_server.listen(QHostAddress::LocalHost))
        return false;
    // Taken over by the accepted socket.
    if (readRoom > 0)
        ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &readRoom,
                     sizeof readRoom);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        m_client = m_server.nextPendingConnection();
        if (!m_reading)
            m_client->setReadBufferSize(1);
        QObject::connect(m_client, &QIODevice::readyRead, [this] {
            if (!m_reading)
                return;
            received += m_client->readAll();
            if (onData)
                onData();
        });
    });
    return true;
}

namespace {

// The network source's tool button, its tip in the language the window was
// made in, which may not be the one now loaded.
QToolButton *networkButton(ShellWindow &window)
{
    const char *const tip = "Setup receiver server";
    QToolButton *button =
        window_tool_button(window, QCoreApplication::translate("MainWindow", tip));
    return button ? button : window_tool_button(window, QString::fromLatin1(tip));
}

} // namespace

bool ReceiverServer::dialWindow(ShellWindow &window, const QString &host, quint16 port)
{
    dialog_hooks::setExecDialogHook([host, port](QDialog *dialog) {
        auto *network = qobject_cast<NetworkDlg *>(dialog);
        if (!network)
            return int(QDialog::Rejected);
        network->setServer(host, port);
        return int(QDialog::Accepted);
    });
    QToolButton *button = networkButton(window);
    if (button)
        button->click();
    dialog_hooks::setExecDialogHook({});
    return button != nullptr;
}

bool ReceiverServer::connectWindow(ShellWindow &window)
{
    if (!dialWindow(window, QStringLiteral("127.0.0.1"), m_server.serverPort()))
        return false;
    QToolButton *button = networkButton(window);
    // The tool button shows the source connected from the window's next
    // refresh on.
    return QTest::qWaitFor([&] { return m_client && button->isChecked(); }, time_limit(5000));
}

bool ReceiverServer::waitDown(ShellWindow &window, const std::function<void()> &end, int guardMs)
{
    if (!m_client)
        return false;
    QSignalSpy down(&window, &ShellWindow::broadcastLinkDown);
    end();
    return QTest::qWaitFor([&] { return !down.isEmpty(); }, time_limit(guardMs));
}

void ReceiverServer::stopAnswering()
{
    if (!m_client)
        return;
    m_reading = false;
    // A filter that passes nothing: this end's system drops every segment
    // of the connection before TCP sees it, so it acknowledges nothing, as
    // a powered-off box would not. A process that merely stops (SIGSTOP)
    // would still have its system acknowledge, and a full window would
    // still answer every probe.
    sock_filter dropAll = BPF_STMT(BPF_RET | BPF_K, 0);
    const sock_fprog program{1, &dropAll};
    if (::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_ATTACH_FILTER, &program,
                     sizeof program) != 0)
        qWarning("the server's end could not be silenced: %s (%s)", std::strerror(errno),
                 own_network_missing() ? own_network_missing() : "a network of its own");
}

bool ReceiverServer::silence(ShellWindow &window)
{
    // The window's system gives the link up some seconds after its last
    // word from here; the guard only catches one that never does.
    return waitDown(window, [this] { stopAnswering(); }, 30000);
}

bool ReceiverServer::close(ShellWindow &window)
{
    return waitDown(window, [this] { closeNow(); });
}

bool ReceiverServer::reset(ShellWindow &window)
{
    return waitDown(window, [this] { resetNow(); });
}

void ReceiverServer::resetNow()
{
    if (!m_client)
        return;
    // No lingering: the close sends a reset in place of the usual end.
    const linger now{1, 0};
    ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    closeNow();
}

int ReceiverServer::handle() const
{
    return m_client ? int(m_client->socketDescriptor()) : -1;
}

qint64 ReceiverServer::held() const
{
    return received.size() + (m_client ? m_client->bytesAvailable() : 0) +
           tcp_bytes_unread(handle());
}

bool ReceiverServer::endLink(ShellWindow &window, LinkEnd how)
{
    if (how == LinkEnd::Closed || how == LinkEnd::Reset || how == LinkEnd::Silent) {
        // Connected first, unless it is already.
        if (!m_client &&
            !((m_server.isListening() || listen()) && connectWindow(window)))
            return false;
        if (how == LinkEnd::Silent)
            return silence(window);
        return how == LinkEnd::Closed ? close(window) : reset(window);
    }
    quint16 port = 0;
    QString host = QStringLiteral("127.0.0.1");
    if (how == LinkEnd::Refused) {
        // A loopback port just given up: nothing listens there.
        QTcpServer gone;
        if (!gone.listen(QHostAddress::LocalHost))
            return false;
        port = gone.serverPort();
    } else if (how == LinkEnd::NotFound) {
        // Not a host name at all: turned down before any question leaves
        // this machine.
        host = QStringLiteral("no such receiver.invalid");
        port = 1000;
    } else {
        // The limited broadcast address: the system refuses a connection
        // to it at once (ENETUNREACH), and no packet leaves this machine.
        host = QStringLiteral("255.255.255.255");
        port = 1000;
    }
    // The attempt's failure is said in the status bar.
    QStatusBar *status = window.statusBar();
    status->clearMessage();
    if (!dialWindow(window, host, port))
        return false;
    return QTest::qWaitFor([&] { return !status->currentMessage().isEmpty(); }, time_limit(5000));
}

void ReceiverServer::closeNow()
{
    if (m_client)
        m_client->close();
}
