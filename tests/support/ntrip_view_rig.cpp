#include "ntrip_view_rig.h"

#include "NtripView.h"
#include "Str2strCaster.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>

bool NtripRig::start()
{
    if (!pty.start())
        return false;
    if (!window_on_serial_port(main, pty.appEnd()))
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

bool start_test_caster(Str2strCaster &caster, bool relayBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty()) {
        qWarning("str2str (Debian package rtklib) is missing: run scripts/setup.sh");
        return false;
    }
    return caster.start(QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("MP1"),
                        relayBack);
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

QString ntripScreenshotPrefix()
{
    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return QString();
    return dir + QStringLiteral("/%1-%2-NtripView-")
                     .arg(qEnvironmentVariable("ORBALYX_THEME", "light"),
                          qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
}
