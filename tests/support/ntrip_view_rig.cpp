/*
 * Puts the main window on one end of a pseudo-terminal pair, plays the receiver on the other, and
 * opens the NTRIP view. start has to succeed before view is used, and received grows only while
 * events are processed. The free functions fill in the view's form through its child widgets,
 * start a caster, name screenshots and look for a listening socket.
 */
#include "ntrip_view_rig.h"

#include "NtripView.h"
#include "Str2strCaster.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>

#include <sys/ioctl.h>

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
    // Connected after open succeeds, so receiverErrors tells only of trouble from then on.
    QObject::connect(&receiverEnd, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::NoError)
                             receiverErrors << QStringLiteral("%1 (%2)").arg(
                                 QLatin1String(QMetaEnum::fromType<QSerialPort::SerialPortError>()
                                                   .valueToKey(error)),
                                 receiverEnd.errorString());
                     });
    // Called by name through the meta-object system, which runs it at once when the caller is on
    // the window's thread, so the view can be looked up straight after.
    QMetaObject::invokeMethod(main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 17));
    view = main->findChild<NtripView *>();
    return view != nullptr;
}

QString NtripRig::whereBytesStand() const
{
    const QSerialPort *port = main ? main->serialPortObject() : nullptr;
    // Stays -1 when the port is closed or the query fails, which tells that apart from 0. FIONREAD
    // counts what the kernel still holds, not what QSerialPort has already buffered.
    int unread = -1;
    if (receiverEnd.isOpen())
        ::ioctl(int(receiverEnd.handle()), FIONREAD, &unread);
    return QStringLiteral("received %1; the window's port %2, %3 bytes waiting in it; socat %4; "
                          "%5 bytes unread at the receiver's end, its errors: %6")
        .arg(QString::fromLatin1(received.toHex(' ')),
             port && port->isOpen() ? QStringLiteral("open") : QStringLiteral("closed"))
        .arg(port ? port->bytesToWrite() : 0)
        .arg(pty.state())
        .arg(unread)
        .arg(receiverErrors.isEmpty() ? QStringLiteral("none")
                                      : receiverErrors.join(QStringLiteral(", ")));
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
    // The arguments fill only the literal, so a % in the directory is left alone. For /tmp/shots
    // with the defaults the result is "/tmp/shots/light-en-NtripView-", and the caller adds the
    // picture's name.
    return dir + QStringLiteral("/%1-%2-NtripView-")
                     .arg(qEnvironmentVariable("ORBALYX_THEME", "light"),
                          qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
}

bool unix_socket_listening(const QString &path)
{
    // Num RefCount Protocol Flags Type St Inode Path; the flag 0x10000
    // (__SO_ACCEPTCON) marks a listening socket.
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QFile::encodeName(path);
    table.readLine();
    // An empty array marks the end of the file, as a blank line would still hold its newline.
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A socket without a path has only seven fields, hence the size check. Flags are
        // hexadecimal: 00010000 passes the mask, 00000000 does not.
        if (fields.size() >= 8 && fields.at(7) == wanted &&
            (fields.at(3).toUInt(nullptr, 16) & 0x10000u) != 0)
            return true;
    }
    return false;
}
