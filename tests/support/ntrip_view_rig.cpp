#include "ntrip_view_rig.h"

#include "NtripView.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>

bool NtripRig::start()
{
    if (!pty.start())
        return false;
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    main = std::make_unique<MainWindow>();
    main->resize(1200, 900);
    main->show();
    QToolButton *open =
        window_tool_button(*main, QCoreApplication::translate("MainWindow", "Select serial port"));
    if (!open)
        return false;
    open->click();
    if (!main->serialPortObject()->isOpen())
        return false;
    receiverEnd.setPortName(pty.peerEnd());
    if (!receiverEnd.open(QIODevice::ReadWrite))
        return false;
    QObject::connect(&receiverEnd, &QSerialPort::readyRead,
                     [this] { received += receiverEnd.readAll(); });
    QMetaObject::invokeMethod(main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 17));
    view = main->findChild<NtripView *>();
    return view != nullptr;
}

QString logText(QWidget *view)
{
    return child<QPlainTextEdit>(view, "plainTextEdit")->toPlainText();
}

void setServer(QWidget *view, const QString &host, int port)
{
    child<QLineEdit>(view, "lineEditServer")->setText(host);
    child<QSpinBox>(view, "spinBoxPort")->setValue(port);
}

void setCredentials(QWidget *view, const QString &user, const QString &password)
{
    child<QLineEdit>(view, "lineEditUser")->setText(user);
    child<QLineEdit>(view, "lineEditPassword")->setText(password);
}

void setMountPoints(QWidget *view, const QStringList &mounts)
{
    QComboBox *combo = child<QComboBox>(view, "comboBoxMountPoints");
    combo->clear();
    combo->addItems(mounts);
}
