/*
 * Runs str2str as a child process between a TCP server that feeds it and the port it opens for
 * NTRIP clients. start() has to come first: it opens the feeder, picks the port and gives the
 * process the arguments that launch() reuses. feed() writes to the current input socket, and what
 * comes back on that socket gathers in m_uploaded. When str2str connects again, the feeder's
 * handler replaces the socket, which is the sign restart() waits for.
 */
#include "Str2strCaster.h"

#include "rtcm3_header.h"
#include "time_limits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QStringList>
#include <QThread>

Str2strCaster::~Str2strCaster()
{
    stop();
}

bool Str2strCaster::start(const QString &user, const QString &password, const QString &mount,
                          bool relayBack)
{
    if (!m_dir.isValid() || !m_feeder.listen(QHostAddress::LocalHost))
        return false;
    // A free port for the caster: taken and given back at once.
    {
        // The block's end closes the probe, so the port is free again before str2str binds it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        m_port = probe.serverPort();
    }
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("str2str.log")));
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("str2str.log")),
                                   QIODevice::Append);
    QStringList arguments{
        QStringLiteral("-in"), QStringLiteral("tcpcli://127.0.0.1:%1").arg(m_feeder.serverPort()),
        QStringLiteral("-out"),
        QStringLiteral("ntripc://%1:%2@:%3/%4").arg(user, password).arg(m_port).arg(mount),
        // str2str drops an input that has sent nothing for 10 s and takes
        // another 10 s to come back: a suite slowed down by its neighbours
        // would find the base station gone between two feeds.
        QStringLiteral("-s"), QStringLiteral("0")};
    if (relayBack)
        arguments << QStringLiteral("-b") << QStringLiteral("1");
    // Kept by the process for a restart.
    m_process.start(QStringLiteral("str2str"), arguments);
    if (!m_process.waitForStarted(time_limit(5000)))
        return false;
    if (!m_feeder.waitForNewConnection(time_limit(10000)))
        return false;
    // The first connection is taken by hand, as the signal is connected only afterwards; later
    // ones come through the handler. The lambda inside keeps the socket itself, so it reads from
    // the one that signalled.
    const auto takeInput = [this] {
        m_input = m_feeder.nextPendingConnection();
        QTcpSocket *input = m_input;
        QObject::connect(input, &QTcpSocket::readyRead,
                         [this, input] { m_uploaded += input->readAll(); });
    };
    takeInput();
    QObject::connect(&m_feeder, &QTcpServer::newConnection, [this, takeInput] {
        delete m_input;
        takeInput();
    });
    return launch();
}

bool Str2strCaster::launch()
{
    // Skipped when called from start(), where the process already runs. After kill() the process
    // starts with the program and arguments it kept.
    if (m_process.state() == QProcess::NotRunning) {
        m_process.start();
        if (!m_process.waitForStarted(time_limit(5000)))
            return false;
    }
    const QDeadlineTimer deadline(time_limit(10000));
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        // A failed try means the port does not accept yet, so it is tried again until the
        // deadline.
        if (probe.waitForConnected(time_limit(200))) {
            probe.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void Str2strCaster::kill()
{
    m_process.kill();
    // Waiting brings the state to NotRunning, without which launch() would not start the process
    // again.
    m_process.waitForFinished(time_limit(3000));
}

bool Str2strCaster::restart()
{
    kill();
    // A guarded pointer turns null when the handler deletes the old socket, so a new socket at the
    // same address is not taken for the old one.
    const QPointer<QTcpSocket> before = m_input;
    if (!launch())
        return false;
    // str2str takes its input from the feeder again.
    const QDeadlineTimer deadline(time_limit(10000));
    // The feeder's handler runs inside processEvents(); without it m_input would not change.
    while (!deadline.hasExpired() && (!m_input || m_input == before))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_input && m_input != before;
}

void Str2strCaster::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(time_limit(3000))) {
            m_process.kill();
            m_process.waitForFinished(time_limit(3000));
        }
    }
    // Deleting sets the guarded pointer to null, so the destructor can call stop() a second time.
    delete m_input;
    m_feeder.close();
}

bool Str2strCaster::feed(const QByteArray &bytes)
{
    if (!m_input || m_input->state() != QAbstractSocket::ConnectedState) {
        qWarning("str2str input: %s", m_input ? qPrintable(m_input->errorString()) : "gone");
        return false;
    }
    m_input->write(bytes);
    // The wait also returns false when nothing was left to write, so an empty buffer counts as
    // success.
    return m_input->waitForBytesWritten(time_limit(3000)) || m_input->bytesToWrite() == 0;
}

QByteArray Str2strCaster::takeUploaded()
{
    QByteArray bytes;
    bytes.swap(m_uploaded);
    return bytes;
}

QByteArray Str2strCaster::rtcm3Frame(const QByteArray &payload)
{
    QByteArray frame;
    frame.append(char(0xD3));
    // The length has ten bits, at most 1023: 19 payload bytes give 0x00 0x13.
    frame.append(char((payload.size() >> 8) & 0x03));
    frame.append(char(payload.size() & 0xFF));
    frame.append(payload);
    // The CRC covers the preamble and length as well, and follows high byte first.
    const uint32_t crc = rtcm3_crc24q(reinterpret_cast<const unsigned char *>(frame.constData()),
                                      size_t(frame.size()));
    frame.append(char(crc >> 16));
    frame.append(char(crc >> 8));
    frame.append(char(crc));
    return frame;
}

QByteArray Str2strCaster::rtcm1005(int station)
{
    QByteArray payload(19, '\0');
    // Two 12-bit numbers share three bytes. 1005 is 0x3ED, so station 1234 (0x4D2) gives 3E D4 D2.
    payload[0] = char(1005 >> 4);
    payload[1] = char((1005 & 0x0F) << 4 | (station >> 8 & 0x0F));
    payload[2] = char(station & 0xFF);
    // ITRF year and flags, then the antenna reference point: a fixed point
    // in the payload's remaining bytes is all a caster passes along.
    for (int i = 3; i < payload.size(); ++i)
        payload[i] = char(0x11 * i);
    return rtcm3Frame(payload);
}
