#ifndef SIMULATEDRECEIVER_H
#define SIMULATEDRECEIVER_H

#include "SimulatedStream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class LineArrivalWatch;
class QIODevice;
class QTcpServer;

// A receiver for tests: it streams a SimulatedStream over a transport (the
// peer end of a pseudo-terminal pair, or a TCP connection that the
// workbench opens to it), keeps every byte it sent and every byte it got,
// and lets a test answer what arrives through a responder.
//
// Pacing: by default one whole epoch per epoch period; with a byte rate set,
// the stream is cut into slices that hold that rate, as a fast link would
// carry it.
class SimulatedReceiver : public QObject
{
    Q_OBJECT
public:
    // Called with every block that arrives; it may answer with send().
    using Responder = std::function<void(SimulatedReceiver &receiver, const QByteArray &block)>;

    explicit SimulatedReceiver(int epochsPerSecond = 1, QObject *parent = nullptr);
    ~SimulatedReceiver() override;

    // Transport: the receiver's end of a pseudo-terminal pair ...
    bool attachPty(const QString &path);
    // ... or a TCP server on 127.0.0.1 that serves one connection at a time,
    // ... or an open device the caller keeps (a benchmark's paced line).
    bool listenTcp();
    void attachDevice(QIODevice *device);
    quint16 tcpPort() const;
    bool isConnected() const;
    // Drops the transport: the port or the connection goes away.
    void detach();

    void setByteRate(int bytesPerSecond);
    // The line the workbench writes to carries this many bytes a second by
    // the monotonic clock that the window reads (MonotonicTimer), which a
    // test may step: a byte is received only once the bytes before it and
    // itself have crossed, and what is still crossing when the transport is
    // dropped is lost. 0 (the default) receives each byte as it comes.
    void setInboundRate(int bytesPerSecond);
    // Bytes read from the transport in all, received or still crossing.
    qint64 bytesTaken() const { return m_taken; }
    void start();
    void stop();
    // Sends what is left of an epoch cut by the byte rate, so the stream ends
    // on a whole epoch.
    void finishEpoch();
    // Writes the next n epochs at once.
    void sendEpochs(int n);
    // Writes raw bytes, for responders and for hand-made input.
    void send(const QByteArray &bytes);

    void setResponder(Responder responder) { m_responder = std::move(responder); }

    SimulatedStream &stream() { return m_stream; }
    // Streams the epochs next() makes instead of the stream's own (the
    // pacing stays that of the stream's epoch rate or the byte rate).
    void setEpochSource(std::function<QByteArray()> next) { m_source = std::move(next); }
    const QByteArray &sent() const { return m_sent; }
    const QByteArray &received() const { return m_received; }
    // What the inbound line has carried by now, whether or not this
    // receiver's loop has had a turn since: what a test compares with the
    // window's own reckoning at a moment it chose.
    const QByteArray &receivedByNow();
    void clearReceived() { m_received.clear(); }
    // Room for n bytes at once: a test timing the window shares its thread
    // with this receiver, whose growing copies of megabytes would count.
    void reserveReceived(qsizetype n) { m_received.reserve(n); }

    // Runs the event loop until `received()` holds at least n bytes or the
    // time runs out.
    bool waitForReceived(int n, int timeoutMs = 5000);

Q_SIGNALS:
    void connected();
    void blockReceived(const QByteArray &block);

private:
    void onReadyRead();
    void onTick();
    void deliver(const QByteArray &block);
    void releaseLine();
    void watchArrivals();
    QByteArray nextEpoch() { return m_source ? m_source() : m_stream.nextEpoch(); }

    SimulatedStream m_stream;
    QPointer<QIODevice> m_device;
    QTcpServer *m_server = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_byteRate = 0;
    qint64 m_pacedBytes = 0;
    QByteArray m_pending;
    QByteArray m_sent;
    QByteArray m_received;
    // The inbound line: what crosses it, since when, and how much of it has.
    int m_inboundRate = 0;
    qint64 m_taken = 0;
    QByteArray m_onLine;
    qint64 m_lineStartNs = 0;
    qint64 m_lineCrossed = 0;
    qint64 m_lineFreeNs = 0;
    QTimer m_lineTimer;
    // When bytes came to a pseudo-terminal, seen apart from this loop.
    std::unique_ptr<LineArrivalWatch> m_arrivals;
    Responder m_responder;
    std::function<QByteArray()> m_source;
};

#endif
