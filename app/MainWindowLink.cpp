// Receiver link and receive road of the main window: the serial port, the
// network source, their menus, the send road and the periodic refresh of the
// window title, tool buttons and status bar.
#include "MainWindow.h"

#include "CstmBdrtDlg.h"
#include "KeobinParser.h"
#include "NetworkDlg.h"
#include "NmeaParser.h"
#include "dialog_hooks.h"
#include "receive_road.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QScopedValueRollback>
#include <QSerialPortInfo>
#include <QSlider>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimerEvent>
#include <QToolButton>
#include <algorithm>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

namespace {

// The port refused us although we may read and write it: another program
// holds it, by its lock file (the port's "Permission error while locking
// the device") or by an exclusive open (EBUSY).
bool heldByAnotherProgram(const QSerialPort *port)
{
    if (port->error() != QSerialPort::PermissionError)
        return false;
#ifdef Q_OS_UNIX
    // A bare name lies under /dev, as the port takes it.
    const QString name = port->portName();
    const QString device =
        name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    return true;
#endif
}

const int portActionCount = 100;

// Blocks on the line whose leaving is still looked for.
const std::size_t lineEndsKept = 4096;

// A port whose device has gone keeps signalling a read error without data,
// hundreds of thousands of times a second, where the platform should have
// reported a resource error. This many in a row, with no data between them
// and within one second, count as the device gone.
const int readErrorsMeaningGone = 8;

// Writes straight to the line what it takes without waiting, only while the
// port's own buffer is empty so the order of bytes holds. QSerialPort::flush()
// is no substitute: it writes without asking whether the line has room, and a
// full line's EAGAIN comes back as a resource error that closes the port.
qint64 writeWhatTheLineTakes(qintptr handle, const QByteArray &data)
{
#ifdef Q_OS_UNIX
    for (;;) {
        const ssize_t n = ::write(int(handle), data.constData(), size_t(data.size()));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0; // full or failing: the port's own write reports it
    }
#else
    Q_UNUSED(handle);
    Q_UNUSED(data);
    return 0;
#endif
}

// The port reports a resource error also when a write finds no room on a
// line whose peer is only slow (EAGAIN, which a pseudo-terminal gives on a
// busy machine even after saying it had room); its own write then goes on
// once the line has room. Its device is gone only once the driver has hung
// it up: the line says so, and its settings can no longer be read.
bool deviceHungUp(qintptr handle)
{
#ifdef Q_OS_UNIX
    pollfd line{int(handle), POLLIN | POLLOUT, 0};
    if (::poll(&line, 1, 0) < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    termios settings{};
    return ::tcgetattr(int(handle), &settings) != 0;
#else
    Q_UNUSED(handle);
    return true;
#endif
}

const char *const baudrateTexts[] = {"4800",  "9600",   "19200",  "38400",
                                     "57600", "115200", "230400", "460800"};

const char *const rebootCommands[] = {"$PKEO10,0*0C\r\n", "$PKEO10,1*0D\r\n", "$PKEO10,2*0E\r\n",
                                      "$PKEO10,3*0F\r\n"};

// Most refreshes change nothing; only a new picture costs a repaint.
const char pictureProperty[] = "picture";

bool pictureChanged(QObject *holder, const QString &path)
{
    const QVariant current = holder->property(pictureProperty);
    if (current.isValid() && current.toString() == path)
        return false;
    holder->setProperty(pictureProperty, path);
    return true;
}

void setButtonPicture(QToolButton *button, const QString &path)
{
    if (pictureChanged(button, path))
        button->setIcon(QIcon(path));
}

QString baseName(const QFile *file)
{
    return QFileInfo(file->fileName()).baseName();
}

} // namespace

void MainWindow::setUpLink()
{
    for (int i = 0; i < portActionCount; ++i) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        serialPortGroup->addAction(action);
    }

    for (const char *text : baudrateTexts) {
        QAction *action = menuBaudrates->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        baudrateGroup->addAction(action);
    }
    menuBaudrates->addSeparator();
    actionCustomBaudrate = menuBaudrates->addAction(tr("Custom Baudrate"));
    actionCustomBaudrate->setCheckable(true);
    baudrateGroup->addAction(actionCustomBaudrate);
    connect(actionCustomBaudrate, &QAction::triggered, this, &MainWindow::onCustomBaudrate);

    const QList<QAction *> reboots = menuReboot->actions();
    for (int i = 0; i < reboots.size() && i < 4; ++i) {
        const QByteArray command(rebootCommands[i]);
        connect(reboots[i], &QAction::triggered, this,
                [this, command] { onSendSerialData(command); });
    }
}

// ---------------------------------------------------------------------------
// Serial port

void MainWindow::updateSerialPorts()
{
    menuPorts->clear();
    const QList<QAction *> pool = serialPortGroup->actions();
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (int i = 0; i < ports.size(); ++i) {
        if (i >= portActionCount) {
            qDebug() << "Too many serial ports:" << i;
            break;
        }
        const QSerialPortInfo &info = ports.at(i);
        QAction *action = pool.at(i);
        action->setText(portActionText(info.portName(), info.description()));
        action->setData(info.portName());
        action->setChecked(info.portName() == serialPort->portName());
        menuPorts->addAction(action);
        qDebug() << "SerialPort" << info.portName() << info.description();
    }
}

QString MainWindow::portActionText(const QString &name, QString description)
{
    const int colon = description.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        description = description.mid(colon + 1).trimmed();
    return description.isEmpty() ? name : name + QStringLiteral(" - ") + description;
}

void MainWindow::onSerialPortSelected(QAction *action)
{
    qDebug() << "Pressed action" << action->text();
    const QString name = action->data().toString();
    bool open = true;
    if (serialPort->isOpen()) {
        // Choosing the open port closes it.
        open = serialPort->portName() != name;
        closeSerialPort();
    }
    if (open) {
        serialPort->setPortName(name);
        openSerialPort();
    }
    setSerialPortIcon();
}

void MainWindow::onSerialPortToolButtonClicked(bool)
{
    if (serialPort->isOpen())
        closeSerialPort();
    else
        openSerialPort();
    setSerialPortIcon();
    qDebug() << "Serial port tool button clicked" << serialPort->isOpen();
}

void MainWindow::openSerialPort()
{
    clearPortFailure();
    serialReadErrors = 0;
    serialWriteUnderWay = false;
    forgetPortHeldEnds();
    if (!serialPort->open(QIODevice::ReadWrite)) {
        // The reason (busy, no permission, gone) beside the name: without it
        // the user cannot tell what to mend.
        showPortFailure(tr("Can not open serialport: %1").arg(serialPort->portName()) +
                        QStringLiteral(" (%1)").arg(serialOpenReason()));
        return;
    }
    resumeNetworkRead();
}

QString MainWindow::serialOpenReason() const
{
    if (heldByAnotherProgram(serialPort))
        return tr("the port is in use by another program");
    return serialPort->errorString();
}

// The status bar's message area is narrow beside its permanent labels and
// gives way to the next message or status tip: the reason also goes to a
// box that shows it whole, and to the link labels' tool tip.
void MainWindow::showPortFailure(const QString &text)
{
    onStatusMessage(text, 0);
    portFailure = text;
    linkIcon->setToolTip(text);
    linkText->setToolTip(text);
    showPortFailureBox();
}

void MainWindow::showPortFailureBox()
{
    // A firmware update's dialog holds the window until it ends: a box
    // opened now could not be closed before, and the dialog says why the
    // update stopped. The box follows once it has ended.
    if (!activeUpdateDialog.isNull())
        return;
    if (!portFailureBox) {
        portFailureBox = new QMessageBox(QMessageBox::Warning, tr("Serial port"), QString(),
                                         QMessageBox::Ok, this);
        // The window stays usable: the next port action may mend it.
        portFailureBox->setWindowModality(Qt::NonModal);
    }
    portFailureBox->setText(portFailure);
    portFailureBox->show();
}

void MainWindow::clearPortFailure()
{
    if (forgetLinkFailure(portFailure, linkIcon, linkText) && portFailureBox)
        portFailureBox->hide();
}

bool MainWindow::forgetLinkFailure(QString &failure, QLabel *icon, QLabel *text)
{
    if (failure.isEmpty())
        return false;
    if (statusBar()->currentMessage() == failure)
        statusBar()->clearMessage();
    icon->setToolTip(QString());
    text->setToolTip(QString());
    failure.clear();
    return true;
}

void MainWindow::closeSerialPort(bool deviceGone)
{
    clearPortFailure();
    // A close lets the driver drain what the line holds to the receiver; a
    // device gone takes it along, and only what had left the line arrived.
    if (deviceGone)
        settleLineEnds();
    else
        roadLeft = std::max(roadLeft, roadGone);
    serialPort->close();
    if (!replayFile->isOpen())
        endReceivedStream();
    serialWriteUnderWay = false;
    retuneHeldFrom = 0;
    // What the port had not yet written, and what still waited for it,
    // never reaches the receiver.
    sendQueue.clear();
    forgetPortHeldEnds();
    resumeNetworkRead();
    failUpdateOnClosedPort(deviceGone);
    linkDown = LinkDown::PortClosed;
    Q_EMIT broadcastSerialportClosed(deviceGone);
    Q_EMIT broadcastLinkDown(LinkDown::PortClosed);
}

void MainWindow::forgetPortHeldEnds()
{
    portHeldEnds.clear();
    portHanded = 0;
    portWritten = 0;
    lineEnds.clear();
    lineModel.reset();
}

quint64 MainWindow::lineLeftPosition() const
{
    // Left by the line's rate, and by the driver's word where it gives one.
    const quint64 handed = lineModel.handed();
    const quint64 driverLeft = handed - quint64(std::clamp<qint64>(lineHeld(), 0, qint64(handed)));
    return std::min(lineModel.left(MonotonicTimer::nowNs(), sendRate()), driverLeft);
}

quint64 MainWindow::lineLeftNow() const
{
    const quint64 left = lineLeftPosition();
    const auto past = std::upper_bound(
        lineEnds.begin(), lineEnds.end(), left,
        [](quint64 position, const PortHeldEnd &end) { return position < end.position; });
    return past == lineEnds.begin() ? 0 : std::prev(past)->number;
}

void MainWindow::settleLineEnds()
{
    if (lineEnds.empty())
        return;
    const quint64 left = lineLeftPosition();
    // A line that takes more than its rate (a pseudo-terminal set slower
    // than its peer reads) would keep ever more of them: the oldest count
    // as left.
    while (!lineEnds.empty() &&
           (lineEnds.front().position <= left || lineEnds.size() > lineEndsKept)) {
        roadLeft = std::max(roadLeft, lineEnds.front().number);
        lineEnds.pop_front();
    }
}

quint64 MainWindow::roadBlocksLeft() const
{
    if (serialPort->isOpen())
        return std::max(roadLeft, lineLeftNow());
    return std::max(roadLeft, serverLink->left());
}

void MainWindow::setSerialPortIcon()
{
    serialPortButton->setIcon(QIcon(serialPort->isOpen()
                                        ? QStringLiteral(":/gfx/connectingx.png")
                                        : QStringLiteral(":/gfx/disconnectedx.png")));
}

// The port's own write goes on after its buffer is empty: once the line
// was found ready it writes again without asking, and a full line's EAGAIN
// comes back as a resource error that closes the port. A straight write in
// between (a view that sends again as the last bytes are reported written)
// would fill the line under it. Straight writes wait until the turn after
// the port reported its last queued bytes written; by then it has stopped.
void MainWindow::onSerialBytesWritten(qint64 bytes)
{
    const quint64 writtenBefore = portWritten;
    const quint64 lineBefore = lineModel.handed();
    portWritten += quint64(std::max<qint64>(bytes, 0));
    lineModel.hand(MonotonicTimer::nowNs(), bytes, sendRate());
    while (!portHeldEnds.empty() && portHeldEnds.front().position <= portWritten) {
        const PortHeldEnd end = portHeldEnds.front();
        roadGone = std::max(roadGone, end.number);
        lineEnds.push_back({end.number, lineBefore + (end.position - writtenBefore)});
        portHeldEnds.pop_front();
    }
    settleLineEnds();
    pumpSendQueue();
    if (serialPort->bytesToWrite() > 0)
        return;
    const quint64 write = serialQueuedWrites;
    QMetaObject::invokeMethod(
        this,
        [this, write] {
            if (write == serialQueuedWrites && serialPort->bytesToWrite() == 0)
                serialWriteUnderWay = false;
        },
        Qt::QueuedConnection);
}

void MainWindow::onSerialPortError(QSerialPort::SerialPortError error)
{
    qDebug() << "On serial port error"
             << QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error);
    bool readErrorsMeanGone = false;
    if (error == QSerialPort::ReadError && serialPort->isOpen()) {
        if (serialReadErrors == 0 || serialReadErrorClock.hasExpired(1000)) {
            serialReadErrors = 0;
            serialReadErrorClock.start();
        }
        if (++serialReadErrors < readErrorsMeaningGone)
            return;
        error = QSerialPort::ResourceError;
        readErrorsMeanGone = true;
    }
    // Closing stops the errors, so the device going away is reported once.
    if (error != QSerialPort::ResourceError || !serialPort->isOpen())
        return;
    if (!readErrorsMeanGone && !deviceHungUp(serialPort->handle())) {
        qDebug() << "Resource error on a port still there:" << serialPort->errorString();
        return;
    }
    closeSerialPort(true);
    serialPortButton->setIcon(QIcon(QStringLiteral(":/gfx/disconnectedx.png")));
    // Kept in sight until the next port action, as a port that will not
    // open is: otherwise nothing would say why the link is down.
    showPortFailure(tr("Serial port resource error."));
}

void MainWindow::onDiscardSerialPortInput()
{
    const bool cleared = serialPort->clear(QSerialPort::AllDirections);
    qDebug() << "Discard input buffer" << cleared;
}

// ---------------------------------------------------------------------------
// Baud rate

void MainWindow::updateBaudrates()
{
    const int rate = serialPort->baudRate();
    bool matched = false;
    for (QAction *action : menuBaudrates->actions()) {
        const bool match = action->text().toInt() == rate && rate != 0;
        action->setChecked(match);
        matched = matched || match;
    }
    if (!matched)
        actionCustomBaudrate->setChecked(true);
}

void MainWindow::onBaudrateSelected(QAction *action)
{
    qDebug() << "Pressed action" << action->text();
    bool ok = false;
    const int rate = action->text().toInt(&ok, 10);
    if (ok && rate > 0)
        onBaudrateChanged(rate);
}

void MainWindow::onCustomBaudrate()
{
    auto *dialog = new CstmBdrtDlg;
    dialog->setBaudrate(serialPort->baudRate());
    if (dialog_hooks::execDialog(dialog) == QDialog::Accepted)
        onBaudrateChanged(dialog->baudrate());
    delete dialog;
}

void MainWindow::onRetuneStarted()
{
    if (serialPort->isOpen() && retuneHeldFrom == 0)
        retuneHeldFrom = roadTaken + 1;
}

// Any new rate of the port, the user's own included, ends a hold: the
// port runs at the rate it was last given.
void MainWindow::onBaudrateChanged(int baudrate)
{
    serialPort->setBaudRate(baudrate);
    if (std::exchange(retuneHeldFrom, 0) != 0)
        pumpSendQueue();
}

void MainWindow::onPollSerialportBaudrate()
{
    Q_EMIT broadcastSerialportBaudrate(serialPort->baudRate());
}

void MainWindow::onPollSerialportIsOpen()
{
    Q_EMIT broadcastSerialportIsOpen(serialPort->isOpen());
}

QSerialPort *MainWindow::serialPortObject() const
{
    return serialPort;
}

// ---------------------------------------------------------------------------
// Network source

void MainWindow::onNetworkSource(bool)
{
    if (networkSocket->state() == QAbstractSocket::ConnectedState) {
        networkClosed = true;
        networkLetGo = true;
        networkSocket->abort();
        return;
    }
    auto *dialog = new NetworkDlg;
    dialog->setServer(
        settings.value(QStringLiteral("NetworkAddr"), QStringLiteral("127.0.0.1")).toString(),
        quint16(settings.value(QStringLiteral("NetworkPort"), 1000).toUInt()));
    if (dialog_hooks::execDialog(dialog) == QDialog::Accepted) {
        settings.setValue(QStringLiteral("NetworkAddr"), dialog->address());
        settings.setValue(QStringLiteral("NetworkPort"), dialog->port());
        // An attempt already under way goes on; the new values serve the next.
        if (networkSocket->state() == QAbstractSocket::UnconnectedState) {
            clearNetworkFailure();
            networkTarget = QStringLiteral("%1:%2").arg(dialog->address()).arg(dialog->port());
            networkSocket->connectToHost(dialog->address(), quint16(dialog->port()),
                                         QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        }
    }
    delete dialog;
}

// While the serial port or a replay has the receive road, the network source
// is not read; TCP flow control then holds its stream at the source.
void MainWindow::resumeNetworkRead()
{
    // What was held back is read as soon as the road is free again, not only
    // when the source sends more; also what came during a replay too short
    // for a refresh to see.
    if (!serialPort->isOpen() && !replayFile->isOpen() && networkSocket->bytesAvailable() > 0)
        onSocketReadyRead();
}

// ---------------------------------------------------------------------------
// Send road

void MainWindow::onSendSerialData(QByteArray data)
{
    sendOnRoad(data, SendQueue::Kind::Plain);
}

void MainWindow::onSendCorrections(QByteArray block)
{
    sendOnRoad(block, SendQueue::Kind::Correction);
}

void MainWindow::onDropQueuedCorrections()
{
    sendQueue.dropCorrections();
    serverLink->dropCorrections();
}

bool MainWindow::dropRoadBlock(quint64 number)
{
    return sendQueue.dropNumber(number) || serverLink->dropNumber(number);
}

qint64 MainWindow::lineHeld() const
{
#if defined(Q_OS_UNIX) && defined(TIOCOUTQ)
    int held = 0;
    if (serialPort->isOpen() && ::ioctl(int(serialPort->handle()), TIOCOUTQ, &held) == 0)
        return std::max(held, 0);
#endif
    return 0;
}

bool MainWindow::networkLinkUp() const
{
    return !serialPort->isOpen() && serverLink->up();
}

bool MainWindow::serverLinkBeingMade() const
{
    const QAbstractSocket::SocketState state = networkSocket->state();
    return !serialPort->isOpen() &&
           (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState);
}

qint64 MainWindow::sendRate() const
{
    return serialPace.rate();
}

qint64 MainWindow::linkRate() const
{
    if (networkLinkUp())
        return serverLink->drain().drained();
    return serialPace.rate();
}

qint64 MainWindow::sendBacklog() const
{
    if (serialPort->isOpen())
        return sendQueue.bytes() + serialPort->bytesToWrite() + lineHeld();
    if (networkLinkUp())
        return serverLink->backlog();
    return 0;
}

qint64 MainWindow::echoBacklog() const
{
    if (!serialPort->isOpen())
        return sendBacklog();
    const qint64 onLine =
        std::max(lineHeld(), lineModel.held(MonotonicTimer::nowNs(), sendRate()));
    return sendQueue.bytes() + serialPort->bytesToWrite() + onLine;
}

void MainWindow::sendOnRoad(const QByteArray &data, SendQueue::Kind kind)
{
    if (data.isEmpty())
        return;
    if (networkLinkUp()) {
        serverLink->push(data, kind, ++roadTaken);
        return;
    }
    if (!serialPort->isOpen()) {
        // An attempt under way has no outcome yet to blame.
        Q_EMIT broadcastSendDropped(data,
                                    serverLinkBeingMade() ? LinkDown::ServerConnecting : linkDown);
        return;
    }
    // Blocks wait here in their order and go to the port whole, one after
    // another; corrections that would reach the receiver late are dropped,
    // the oldest first.
    sendQueue.push(data, kind, ++roadTaken);
    if (kind == SendQueue::Kind::Correction) {
        sendQueue.trim(
            serialPace.correctionBound(), serialPort->bytesToWrite() + lineHeld(),
            [this](const QByteArray &block) { Q_EMIT broadcastCorrectionDropped(block); });
    }
    pumpSendQueue();
}

void MainWindow::sayNetworkNotTaking(bool notTaking)
{
    if (networkNotTaking == notTaking)
        return;
    networkNotTaking = notTaking;
    if (notTaking) {
        networkNotTakingText =
            tr("Receiver server not taking data: %1.").arg(networkTarget);
        onStatusMessage(networkNotTakingText, 0);
    } else {
        if (statusBar()->currentMessage() == networkNotTakingText)
            statusBar()->clearMessage();
        networkNotTakingText.clear();
    }
    Q_EMIT broadcastLinkNotTaking(notTaking);
}

void MainWindow::onNetworkConnected()
{
    serverLink->connectionMade();
    Q_EMIT broadcastServerAttemptEnded(true, LinkDown::ServerConnecting);
}

void MainWindow::onNetworkError(QAbstractSocket::SocketError error)
{
    // A connection's end is told before it is reported ended.
    if (networkSocket->state() == QAbstractSocket::ConnectedState ||
        networkSocket->state() == QAbstractSocket::ClosingState) {
        if (error == QAbstractSocket::RemoteHostClosedError && !serverLink->connection().wasReset())
            networkClosed = true;
        return;
    }
    LinkDown why = LinkDown::ServerUnreachable;
    QString text;
    if (error == QAbstractSocket::ConnectionRefusedError) {
        why = LinkDown::ServerRefused;
        text = tr("Connection refused by the receiver server %1.").arg(networkTarget);
    } else if (error == QAbstractSocket::HostNotFoundError) {
        why = LinkDown::ServerNotFound;
        text = tr("Receiver server not found: %1.").arg(networkTarget);
    } else {
        // No route, no answer: the system's own words tell which.
        text = tr("Receiver server unreachable: %1.").arg(networkTarget) +
               QStringLiteral(" (%1)").arg(networkSocket->errorString());
    }
    showNetworkFailure(text);
    // With the serial port open the attempt was for no sends; the port's
    // own close speaks for the link.
    if (!serialPort->isOpen())
        linkDown = why;
    Q_EMIT broadcastServerAttemptEnded(false, why);
}

void MainWindow::showNetworkFailure(const QString &text)
{
    networkFailure = text;
    networkIcon->setToolTip(text);
    networkText->setToolTip(text);
    onStatusMessage(text, 0);
}

void MainWindow::clearNetworkFailure()
{
    forgetLinkFailure(networkFailure, networkIcon, networkText);
}

void MainWindow::onNetworkDisconnected()
{
    // What the connection had acknowledged is read before its hold goes.
    serverLink->connectionEnded();
    roadLeft = std::max(roadLeft, serverLink->left());
    const LinkDown why = networkClosed ? LinkDown::ServerClosed : LinkDown::ServerLost;
    networkClosed = false;
    // A drop the user did not ask for stays in the status bar and the
    // corner's tip until the next attempt, as a failed attempt does.
    if (!std::exchange(networkLetGo, false)) {
        const QString text =
            why == LinkDown::ServerClosed
                ? tr("Connection closed by the receiver server %1.").arg(networkTarget)
                : tr("Connection lost to the receiver server %1.").arg(networkTarget);
        showNetworkFailure(text);
    }
    // With the serial port open the connection carried nothing to the
    // receiver; the port's own close speaks for the link.
    if (serialPort->isOpen())
        return;
    if (!replayFile->isOpen())
        endReceivedStream();
    linkDown = why;
    Q_EMIT broadcastLinkDown(why);
}

void MainWindow::pumpSendQueue()
{
    if (!serialPort->isOpen())
        return;
    const qint64 ahead = serialPace.handAhead();
    const qint64 echoAhead = std::max(HandLeast, sendRate() * EchoLineAheadMs / 1000);
    while (!sendQueue.isEmpty() && serialPort->isOpen()) {
        // A replay's echo goes no faster than the line drains it, whatever
        // the driver says, so what a stopped replay leaves on the line is
        // soon gone; it is taken apart from the blocks around it.
        qint64 room = std::min(ahead - serialPort->bytesToWrite() - lineHeld(), sendQueue.headRun());
        // What was handed after the receiver was told to change its rate
        // waits for the port to follow it, not for the line.
        const bool held = retuneHeldFrom != 0;
        if (held)
            room = std::min(room, sendQueue.bytesBefore(retuneHeldFrom));
        if (sendQueue.headIsEcho()) {
            const qint64 onLine =
                std::max(lineHeld(), lineModel.held(MonotonicTimer::nowNs(), sendRate()));
            room = std::min(room, echoAhead - serialPort->bytesToWrite() - onLine);
        }
        if (room <= 0) {
            if (serialPort->bytesToWrite() == 0 &&
                !(held && sendQueue.bytesBefore(retuneHeldFrom) == 0))
                linePumpTimer.start();
            return;
        }
        QList<QByteArray> ended;
        QList<SendQueue::End> ends;
        const QByteArray bytes = sendQueue.take(room, &ended, &ends);
        // What the line takes at once goes out now, not at the event loop's
        // next turn: a poll would otherwise wait behind the repaint of the
        // page that sent it, and the answer behind that.
        qint64 written = 0;
        if (!serialWriteUnderWay && serialPort->bytesToWrite() == 0)
            written = writeWhatTheLineTakes(serialPort->handle(), bytes);
        const qint64 straight = written;
        if (written < bytes.size()) {
            const qint64 queued =
                serialPort->write(bytes.constData() + written, bytes.size() - written);
            if (queued > 0) {
                written += queued;
                ++serialQueuedWrites;
                serialWriteUnderWay = true;
            }
        }
        if (written < bytes.size()) {
            Q_EMIT broadcastSendDropped(bytes.mid(written), LinkDown::PortClosed);
            return;
        }
        // A block is at the line once its last byte is; one that ends in the
        // port's own buffer only when the port has written that far, and
        // never if the port closes first.
        const quint64 lineBefore = lineModel.handed();
        lineModel.hand(MonotonicTimer::nowNs(), straight, sendRate());
        for (const SendQueue::End &end : qAsConst(ends)) {
            if (end.offset <= straight) {
                roadGone = std::max(roadGone, end.number);
                lineEnds.push_back({end.number, lineBefore + quint64(end.offset)});
            } else {
                portHeldEnds.push_back({end.number, portHanded + quint64(end.offset - straight)});
            }
        }
        portHanded += quint64(bytes.size() - straight);
        settleLineEnds();
        // Each block is shown sent once the port has taken all of it, as
        // it was handed to the road.
        for (const QByteArray &block : qAsConst(ended))
            Q_EMIT broadcastSendToReceiver(block);
    }
}

// ---------------------------------------------------------------------------
// Receive road

void MainWindow::onSerialReadyRead()
{
    const QByteArray block = serialPort->readAll();
    if (block.isEmpty())
        return;
    serialReadErrors = 0;
    rxBytes += int(block.size());
    recordBlock(block);
    if (replayFile->isOpen() || pauseButton->isChecked())
        return;
    setLabelPicture(linkIcon, QStringLiteral(":/gfx/connectingx_hl.png"));
    Q_EMIT broadcastSerialData(block);
    feedReaders(block);
}

void MainWindow::onSocketReadyRead()
{
    // The socket has taken what came off the system: acknowledged now, an
    // answer the server sends in pieces is not held back.
    serverLink->acknowledgeRead();
    // Every read waits for a turn of its own: the socket's notifier and a
    // slice already queued would otherwise both feed the road in one turn.
    if (networkReadQueued)
        return;
    networkReadQueued = true;
    QMetaObject::invokeMethod(this, &MainWindow::readNetworkSlice, Qt::QueuedConnection);
}

void MainWindow::readNetworkSlice()
{
    networkReadQueued = false;
    if (serialPort->isOpen() || replayFile->isOpen())
        return;
    const QByteArray block = networkSocket->read(NetworkReadSlice);
    if (block.isEmpty())
        return;
    // The rest on the next turn, whether or not the source sends more.
    if (networkSocket->bytesAvailable() > 0)
        onSocketReadyRead();
    recordBlock(block);
    if (pauseButton->isChecked())
        return;
    setLabelPicture(networkIcon, QStringLiteral(":/gfx/cable_hl.png"));
    Q_EMIT broadcastSerialData(block);
    feedReaders(block);
}

void MainWindow::feedReaders(const QByteArray &block)
{
    // As if each byte went to the NMEA side, then to the KEOBIN side, with
    // every signal it completes out before the next byte is looked at.
    receive_road_feed(*nmeaParser, nmeaReader, *keobinParser, keobinReader, block.constData(),
                      block.size());
}

// A frame claimed but never finished cannot go on in the next stream: the
// claim is given up, so no byte of the next link waits behind it.
void MainWindow::endReceivedStream()
{
    keobinParser->finishStream(keobinReader);
}

void MainWindow::onResetReaders()
{
    nmea_reader_clear(nmeaReader);
    keobin_reader_clear(keobinReader);
}

// ---------------------------------------------------------------------------
// Timers and refresh

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == refreshTimerId) {
        refresh();
    } else if (replayDropDelay.owns(id)) {
        if (replayDropDelay.fired(this))
            replay();
    } else if (rxRateTick.owns(id)) {
        if (rxRateTick.fired(this)) {
            rxRate = rxBytes;
            rxBytes = 0;
        }
    } else if (statusClear.owns(id)) {
        // A status tip that took the message's place stays.
        if (statusClear.fired(this) && statusBar()->currentMessage() == pinnedStatus)
            statusBar()->clearMessage();
    } else {
        QMainWindow::timerEvent(event);
    }
}

void MainWindow::setLabelPicture(QLabel *label, const QString &path)
{
    if (!pictureChanged(label, path))
        return;
    if (path.isEmpty()) {
        label->setPixmap(QPixmap());
    } else {
        auto picture = labelPictures.find(path);
        if (picture == labelPictures.end())
            picture = labelPictures.insert(path, QIcon(path).pixmap(16, 16));
        label->setPixmap(*picture);
    }
    // A label of fixed size asks no new layout of the status bar when its
    // picture changes, and the status bar repaints all of itself, every
    // label included, for each layout it is asked for: only a picture of
    // another size may move its neighbours.
    label->setFixedSize(label->sizeHint());
}

QString MainWindow::rxRateText() const
{
    switch (rxRateFormat) {
    case 0:
        return rxRate <= 999 ? QString::asprintf("%dB/s", rxRate)
                             : QString::asprintf("%.1fKiB/s", rxRate / 1000.0);
    case 1:
        return QString::asprintf("%dbps", rxRate * 10);
    case 2: {
        // A rate of 0 can only come from a stored setting; there is no share
        // of a line without capacity.
        const int baudrate = serialPort->baudRate();
        if (baudrate <= 0)
            return QStringLiteral("-%");
        return QString::asprintf("%d%%", int(qint64(rxRate) * 1000 / baudrate));
    }
    default:
        return QString();
    }
}

void MainWindow::refresh()
{
    const bool replaying = replayFile->isOpen();
    const bool serialOpen = serialPort->isOpen();
    const bool networkUp = networkSocket->state() == QAbstractSocket::ConnectedState;
    const bool paused = pauseButton->isChecked();
    const bool recording = saveFile->isOpen();

    // 1. Replay button.
    replayButton->setChecked(replaying);
    const QString playIcon =
        replaying ? QStringLiteral(":/gfx/stopx.png") : QStringLiteral(":/gfx/playx.png");
    setButtonPicture(replayButton, playIcon);

    // 2. Window title.
    QString base = QStringLiteral("Orbalyx3");
    if (!tag.isEmpty())
        base += QStringLiteral(" - ") + tag;
    QString title = base;
    if (replaying)
        title = QStringLiteral("%1 - %2").arg(baseName(replayFile), base);
    else if (serialOpen)
        title = QStringLiteral("%1 - %2").arg(serialPort->portName(), base);
    else if (networkUp)
        title = QStringLiteral("%1:%2 - %3")
                    .arg(networkSocket->peerName())
                    .arg(networkSocket->peerPort())
                    .arg(base);
    if (windowTitle() != title)
        setWindowTitle(title);

    // 3. and 4. Receiver link.
    QString link = QStringLiteral("%1, %2").arg(serialPort->portName()).arg(serialPort->baudRate());
    if (serialOpen)
        link += QStringLiteral(", ") + rxRateText();
    linkText->setText(link);
    setLabelPicture(linkIcon, paused       ? QStringLiteral(":/gfx/pausex.png")
                              : serialOpen ? QStringLiteral(":/gfx/connectingx.png")
                                           : QStringLiteral(":/gfx/disconnectedx.png"));

    // 5. and 6. Recording.
    setLabelPicture(saveIcon, recording ? QStringLiteral(":/gfx/save.png") : QString());
    saveText->setText(recording ? baseName(saveFile) : tr("No savefile"));
    const QKeySequence saveShortcut = recording ? QKeySequence() : QKeySequence(tr("Ctrl+S"));
    if (actionSave->shortcut() != saveShortcut)
        actionSave->setShortcut(saveShortcut);

    // 7. to 9. Replay.
    setLabelPicture(replayIcon, paused      ? QStringLiteral(":/gfx/pausex.png")
                                : replaying ? QStringLiteral(":/gfx/playx.png")
                                            : QStringLiteral(":/gfx/stopx.png"));
    replayText->setText(replaying
                            ? (actionEcho->isChecked() ? QStringLiteral("[Echo]") : QString()) +
                                  baseName(replayFile)
                            : tr("No replay"));
    replaySliderAction->setVisible(replaying);
    replayProgressAction->setVisible(replaying);

    // 10. to 15. Actions.
    if (actionPortName->icon().cacheKey() != serialPortButton->icon().cacheKey())
        actionPortName->setIcon(serialPortButton->icon());
    actionSave->setText(saveButton->isChecked() ? tr("&Stop save") : tr("&Save"));
    actionPlay->setText(replayButton->isChecked() ? tr("Sto&p") : tr("&Play"));
    if (actionPlay->icon().cacheKey() != replayButton->icon().cacheKey())
        actionPlay->setIcon(replayButton->icon());
    actionPause->setText(paused ? tr("R&esume") : tr("Paus&e"));
    if (actionPause->icon().cacheKey() != pauseButton->icon().cacheKey())
        actionPause->setIcon(pauseButton->icon());
    actionSeek->setEnabled(replaying);
    actionUpdateGnss->setEnabled(serialOpen);
    actionUpdateKorva->setEnabled(serialOpen);

    // 16. Network source.
    networkButton->setChecked(networkUp);
    const QString cable =
        networkUp ? QStringLiteral(":/gfx/cable.png") : QStringLiteral(":/gfx/cable_off.png");
    setButtonPicture(networkButton, cable);
    setLabelPicture(networkIcon, cable);
    const QAbstractSocket::SocketState networkState = networkSocket->state();
    networkText->setText(
        networkUp
            ? QStringLiteral("%1:%2").arg(networkSocket->peerName()).arg(networkSocket->peerPort())
        : networkState == QAbstractSocket::HostLookupState ||
                networkState == QAbstractSocket::ConnectingState
            ? tr("Connecting to %1").arg(networkTarget)
            : tr("No connection"));

    // 17. Track client.
    trackButton->setChecked(trackSocket->state() == QAbstractSocket::ConnectedState);

    // A replay holds the network source back as the serial port does; it
    // opens and closes its file on its own, so its state is followed here.
    resumeNetworkRead();
}
