#ifndef NTRIP_VIEW_RIG_H
#define NTRIP_VIEW_RIG_H

// The NTRIP view inside the real main window: a pseudo-terminal pair as the
// serial port with the receiver's end read by the test, and helpers to fill
// the view's form.

#include "MainWindow.h"
#include "PtyPair.h"
#include "service_view_log.h"

#include <QSerialPort>
#include <QStringList>
#include <memory>

class NtripView;

struct NtripRig
{
    PtyPair pty;
    std::unique_ptr<MainWindow> main;
    QSerialPort receiverEnd;
    QByteArray received;
    NtripView *view = nullptr;
    // What the receiver's end reported going wrong.
    QStringList receiverErrors;

    // Opens the window, its serial port and the view; false on any failure.
    bool start();
    // Where bytes sent to the receiver stand, for a failure's message: what
    // arrived, the window's port and what waits in it, socat, and what waits
    // unread at the receiver's end.
    QString whereBytesStand() const;
};

class Str2strCaster;
// The suites' caster: str2str serving MP1 to user "user" with password
// "pw"; false, with a warning naming the package, when str2str is missing.
bool start_test_caster(Str2strCaster &caster, bool relayBack = false);
void setServer(QWidget *view, const QString &host, int port);
void setCredentials(QWidget *view, const QString &user, const QString &password);
void setMountPoints(QWidget *view, const QStringList &mounts);
// Whether a Unix socket listens at path (/proc/net/unix). A provider's
// socket file appears when it is bound, before it listens: a connection in
// between is refused.
bool unix_socket_listening(const QString &path);
// Where a screenshot test saves the view's pictures, as a path prefix with
// theme and language; empty when no screenshots are asked for.
QString ntripScreenshotPrefix();

#endif // NTRIP_VIEW_RIG_H
