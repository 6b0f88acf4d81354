#include "ReceiverServer.h"

#include "NetworkDlg.h"
#include "ShellWindow.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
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

bool ReceiverServer::connectWindow(ShellWindow &window)
{
    const quint16 port = m_server.serverPort();
    dialog_hooks::setExecDialogHook([port](QDialog *dialog) {
        auto *network = qobject_cast<NetworkDlg *>(dialog);
        if (!network)
            return int(QDialog::Rejected);
        network->setServer(QStringLiteral("127.0.0.1"), port);
        return int(QDialog::Accepted);
    });
    QToolButton *button = window_tool_button(
        window, QCoreApplication::translate("MainWindow", "Setup receiver server"));
    if (!button)
        return false;
    button->click();
    dialog_hooks::setExecDialogHook({});
    // The tool button shows the source connected from the window's next
    // refresh on.
    return QTest::qWaitFor([&] { return m_client && button->isChecked(); }, time_limit(5000));
}

bool ReceiverServer::close(ShellWindow &window)
{
    if (!m_client)
        return false;
    QSignalSpy down(&window, &ShellWindow::broadcastLinkDown);
    closeNow();
    return down.wait(time_limit(5000)) || !down.isEmpty();
}

void ReceiverServer::closeNow()
{
    if (m_client)
        m_client->close();
}
