#ifndef LINERELAY_H
#define LINERELAY_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QIODevice;
class QSocketNotifier;

// A serial line between the host program and a device model: what one side
// sends reaches the other no sooner than a UART at the given rate would
// carry it, ten bit times a byte, each direction on a wire of its own.
// Benchmarks run it in a helper process with the model, so the model's
// answers and the host's frames both take their time on the wire while the
// model itself answers at once.
//
// The host side is a pseudo-terminal the relay makes (hostPath() names the
// end the host opens as its serial port) or an existing pty end; the device
// is the model in the same process, fed through a sink and answering
// through fromDevice(), or through a QIODevice end.
class LineRelay : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray &bytes)>;

    explicit LineRelay(int baudrate, QObject *parent = nullptr);
    ~LineRelay() override;

    // A new pseudo-terminal, raw, for the host; false when none can be made.
    bool makeHostPty();
    QString hostPath() const { return m_hostPath; }
    // An existing pty end for the host.
    bool openHost(const QString &path);
    // The device in this process: the bytes that have crossed go to sink,
    void setDevice(Sink sink);
    // ... or come out of this open, unbuffered device, which puts what is
    // written to it onto the wire to the host.
    QIODevice *deviceEnd();
    // The device's answer, onto the wire to the host.
    void fromDevice(const QByteArray &bytes);

    // Bytes carried so far, host to device and device to host.
    qint64 toDevice() const { return m_lines[0].carried; }
    qint64 toHost() const { return m_lines[1].carried; }

private:
    struct Line
    {
        int from = -1; // the fd the line reads, or -1 when fed by hand
        int to = -1;   // the fd it writes, or -1 for the sink
        Sink sink;
        int timer = -1; // timerfd that wakes the line when bytes are due
        QSocketNotifier *readable = nullptr;
        QSocketNotifier *wake = nullptr;
        QByteArray queue;    // taken and not yet delivered
        qint64 queueEnd = 0; // when the last queued byte has crossed, in ns
        qint64 carried = 0;  // bytes delivered
        qint64 lineFree = 0; // when the wire is idle again, in ns
    };

    bool setUpLine(Line &line);
    void listen(Line &line, int fd);
    void take(Line &line, const char *bytes, qint64 n);
    void onReadable(Line &line);
    void deliver(Line &line);
    void arm(Line &line, qint64 atNs);
    static qint64 nowNs();

    qint64 m_nsPerByte;
    Line m_lines[2]; // host to device, device to host
    int m_hostFd = -1;
    int m_hostSlave = -1;
    QString m_hostPath;
    QIODevice *m_deviceEnd = nullptr;
};

#endif
