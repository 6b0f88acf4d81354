#include "PtyWindowRig.h"

#include "window_test_support.h"

#include <QSerialPort>
#include <QSettings>
#include <QTest>
#include <QToolButton>

bool PtyWindowRig::start()
{
    if (!pty.start() || !receiver.attachPty(pty.peerEnd()))
        return false;
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    window = std::make_unique<MainWindow>();
    QObject::connect(window.get(), &ShellWindow::broadcastSerialData, window.get(),
                     [this](const QByteArray &b) { windowGot += b.size(); });
    QToolButton *port = window_tool_button(*window, QStringLiteral("Select serial port"));
    if (!port)
        return false;
    port->click();
    return window->serialPortObject()->isOpen();
}

int PtyWindowRig::subWindowCount() const
{
    return window->findChild<QMdiArea *>()->subWindowList().size();
}

bool PtyWindowRig::receive(const QByteArray &bytes)
{
    receiver.send(bytes);
    return QTest::qWaitFor([&] { return windowGot == receiver.sent().size(); }, 10000);
}
