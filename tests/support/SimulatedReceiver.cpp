/*
 * Streams epochs out of a device and takes in what the other side writes, both at a limited rate
 * if asked. Outbound, a timer calls onTick(), which sends whole epochs or slices cut from
 * m_pending. Inbound, onReadyRead() hands a block straight to deliver(), or with an inbound rate
 * queues it in m_onLine until releaseLine() finds that its bytes have crossed. The attach methods
 * and detach() swap the device under both paths, while the logs of sent and received bytes stay.
 */
#include "SimulatedReceiver.h"

#include "LineArrivalWatch.h"
#include "MonotonicTimer.h"
#include "time_limits.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

SimulatedReceiver::SimulatedReceiver(int epochsPerSecond, QObject *parent)
    : QObject(parent), m_stream(epochsPerSecond)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SimulatedReceiver::onTick);
    m_lineTimer.setTimerType(Qt::PreciseTimer);
    m_lineTimer.setInterval(1);
    connect(&m_lineTimer, &QTimer::timeout, this, &SimulatedReceiver::releaseLine);
}

SimulatedReceiver::~SimulatedReceiver()
{
    detach();
}

bool SimulatedReceiver::attachPty(const QString &path)
{
    auto *port = new QSerialPort(path, this);
    if (!port->open(QIODevice::ReadWrite)) {
        delete port;
        return false;
    }
    attachDevice(port);
    return true;
}

bool SimulatedReceiver::listenTcp()
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost))
        return false;
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // The server goes on listening while a link is up, so a second connection has to be taken
        // and dropped here.
        if (m_device) {
            // One workbench at a time, as a receiver server serves one link.
            socket->abort();
            socket->deleteLater();
            return;
        }
        attachDevice(socket);
    });
    return true;
}

quint16 SimulatedReceiver::tcpPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool SimulatedReceiver::isConnected() const
{
    return m_device && m_device->isOpen();
}

void SimulatedReceiver::attachDevice(QIODevice *device)
{
    // Set before watchArrivals(), which looks at the current device.
    m_device = device;
    watchArrivals();
    connect(device, &QIODevice::readyRead, this, &SimulatedReceiver::onReadyRead);
    if (auto *socket = qobject_cast<QTcpSocket *>(device)) {
        // The workbench hung up: stop streaming and wait for the next one.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // After detach() or a change of device this signal concerns an old socket, and must
            // not stop the new stream.
            if (m_device != socket)
                return;
            stop();
            m_device = nullptr;
            socket->deleteLater();
        });
    }
    Q_EMIT connected();
}

void SimulatedReceiver::detach()
{
    stop();
    m_lineTimer.stop();
    m_onLine.clear();
    QIODevice *device = m_device;
    if (!device)
        return;
    // Cleared before the abort below, so the disconnected handler finds another device and leaves
    // the clean-up to this method.
    m_device = nullptr;
    m_arrivals.reset();
    if (auto *socket = qobject_cast<QTcpSocket *>(device))
        socket->abort();
    device->close();
    device->deleteLater();
}

void SimulatedReceiver::setInboundRate(int bytesPerSecond)
{
    m_inboundRate = qMax(0, bytesPerSecond);
    watchArrivals();
}

void SimulatedReceiver::watchArrivals()
{
    // Only a paced line cares when bytes came; a pseudo-terminal is the
    // one transport whose bytes this loop alone would see.
    auto *port = qobject_cast<QSerialPort *>(m_device.data());
    if (m_inboundRate > 0 && port && port->isOpen()) {
        if (!m_arrivals)
            m_arrivals = std::make_unique<LineArrivalWatch>(int(port->handle()));
    } else {
        m_arrivals.reset();
    }
}

void SimulatedReceiver::setByteRate(int bytesPerSecond)
{
    // The timer's interval is chosen in start(), so the rate should be set before it.
    m_byteRate = qMax(0, bytesPerSecond);
}

void SimulatedReceiver::start()
{
    m_clock.start();
    m_pacedBytes = 0;
    if (m_byteRate > 0) {
        m_timer.start(5);
    } else {
        m_timer.start(1000 / m_stream.epochsPerSecond());
        // The first epoch goes at once instead of one period later.
        onTick();
    }
}

void SimulatedReceiver::stop()
{
    // Leaves m_pending alone, so finishEpoch() can still send the rest of a cut epoch.
    m_timer.stop();
}

void SimulatedReceiver::finishEpoch()
{
    send(m_pending);
    m_pending.clear();
}

void SimulatedReceiver::sendEpochs(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += nextEpoch();
    send(bytes);
}

void SimulatedReceiver::send(const QByteArray &bytes)
{
    if (!isConnected() || bytes.isEmpty())
        return;
    const qint64 written = m_device->write(bytes);
    // Logs only what the device accepted, so sent() may hold less than was asked for.
    if (written > 0)
        m_sent += bytes.left(written);
}

void SimulatedReceiver::onTick()
{
    if (m_byteRate <= 0) {
        sendEpochs(1);
        return;
    }
    // Hold the byte rate over the whole run, not per tick, so timer jitter
    // does not add up.
    const qint64 due = m_clock.elapsed() * m_byteRate / 1000 - m_pacedBytes;
    if (due <= 0)
        return;
    // Ends only if the epoch source keeps returning bytes.
    while (m_pending.size() < due)
        m_pending += nextEpoch();
    send(m_pending.left(due));
    m_pending.remove(0, due);
    // Counted even while nothing is connected, so a later link gets no burst of missed bytes.
    m_pacedBytes += due;
}

void SimulatedReceiver::onReadyRead()
{
    const QByteArray block = m_device->readAll();
    if (block.isEmpty())
        return;
    m_taken += block.size();
    if (m_inboundRate == 0) {
        deliver(block);
        return;
    }
    // Bytes start crossing when they came, or once the line is free; what
    // crossed before they came is gone first, whenever this loop last
    // looked.
    const qint64 nowNs = MonotonicTimer::nowNs();
    const qint64 arrived = m_arrivals ? m_arrivals->read(nowNs) : -1;
    // Releases what has already crossed before the new block joins. If bytes remain, the block
    // queues behind them on the same start time; if not, a new run begins.
    releaseLine();
    if (m_onLine.isEmpty()) {
        m_lineStartNs = qMax(arrived >= 0 ? arrived : nowNs, m_lineFreeNs);
        m_lineCrossed = 0;
    }
    m_onLine += block;
    releaseLine();
}

void SimulatedReceiver::releaseLine()
{
    const qint64 elapsed = MonotonicTimer::nowNs() - m_lineStartNs;
    // Counted from the start of the run, so rounding does not add up: at 1000 bytes a second, 5 ms
    // after the start with 3 bytes crossed, 2 more are released. A start still ahead of the clock
    // releases none.
    const qint64 crossed =
        elapsed <= 0 ? 0 : qint64(double(elapsed) * m_inboundRate / 1e9) - m_lineCrossed;
    const qsizetype n = qsizetype(qBound<qint64>(0, crossed, m_onLine.size()));
    if (n > 0) {
        const QByteArray block = m_onLine.left(n);
        // The line's state is brought up to date before deliver(), whose handlers may call
        // receivedByNow() and so come back in here.
        m_onLine.remove(0, n);
        m_lineCrossed += n;
        m_lineFreeNs = m_lineStartNs + qint64(double(m_lineCrossed) * 1e9 / m_inboundRate);
        deliver(block);
    }
    if (m_onLine.isEmpty())
        m_lineTimer.stop();
    else if (!m_lineTimer.isActive())
        m_lineTimer.start();
}

const QByteArray &SimulatedReceiver::receivedByNow()
{
    if (!m_onLine.isEmpty())
        releaseLine();
    return m_received;
}

void SimulatedReceiver::deliver(const QByteArray &block)
{
    // Stored first, so the signal's handlers and the responder already find the block in
    // received().
    m_received += block;
    Q_EMIT blockReceived(block);
    if (m_responder)
        m_responder(*this, block);
}

bool SimulatedReceiver::waitForReceived(int n, int timeoutMs)
{
    const QDeadlineTimer deadline(time_limit(timeoutMs));
    while (m_received.size() < n && !deadline.hasExpired())
        QTest::qWait(5);
    // Judged by the bytes, not the deadline, so data that came in the last wait still counts.
    return m_received.size() >= n;
}
