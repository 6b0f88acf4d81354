#include "PtyWindowRig.h"

#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QScreen>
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
    QToolButton *port = window_tool_button(
        *window, QCoreApplication::translate("MainWindow", "Select serial port"));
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
    return QTest::qWaitFor([&] { return windowGot == receiver.sent().size(); }, time_limit(10000));
}

bool PtyWindowRig::looksWanted()
{
    return qEnvironmentVariableIsSet("ORBALYX_SCREENSHOT_DIR");
}

QImage PtyWindowRig::look(QWidget *view, QSize size)
{
    window->resize(1600, 1000);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return QImage();
    view->parentWidget()->move(0, 0);
    view->parentWidget()->resize(size);
    if (!let_earlier_timers_fire(400))
        return QImage();
    return view->grab().toImage();
}

bool PtyWindowRig::saveLook(QWidget *view, const QString &name, QSize size)
{
    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    const QImage shot = look(view, size);
    const QString prefix = dir + QStringLiteral("/%1-%2-%3-")
                                     .arg(qEnvironmentVariable("ORBALYX_THEME", "light"),
                                          qEnvironmentVariable("ORBALYX_LANGUAGE", "en"), name);
    return !shot.isNull() && shot.save(prefix + QStringLiteral("view.png")) &&
           window->screen()->grabWindow(0).save(prefix + QStringLiteral("screen.png"));
}
