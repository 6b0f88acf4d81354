#ifndef LINERELAY_H
#define LINERELAY_H

#include <QObject>
#include <QString>

class QSocketNotifier;

// A serial line between two pseudo-terminal ends: what one end writes comes
// out of the other no sooner than a UART at the given rate would carry it,
// ten bit times a byte, each direction on a line of its own. Benchmarks put
// it between the workbench's pty pair and a device model, so the model's
// answers and the host's frames both take their time on the wire and the
// model itself can answer at once.
class LineRelay : public QObject
{
    Q_OBJECT
public:
    explicit LineRelay(int baudrate, QObject *parent = nullptr);
    ~LineRelay() override;

    // Opens both ends raw; false when one cannot be opened.
    bool open(const QString &hostSide, const QString &deviceSide);

    // Bytes carried so far, host to device and device to host.
    qint64 toDevice() const { return m_lines[0].carried; }
    qint64 toHost() const { return m_lines[1].carried; }

private:
    struct Line
    {
        int from = -1;
        int to = -1;
        int timer = -1; // timerfd that wakes the line when bytes are due
        QSocketNotifier *readable = nullptr;
        QSocketNotifier *wake = nullptr;
        QByteArray queue;    // read and not yet delivered
        qint64 queueEnd = 0; // when the last queued byte has crossed, in ns
        qint64 carried = 0;  // bytes delivered
        qint64 lineFree = 0; // when the wire is idle again, in ns
    };

    void onReadable(Line &line);
    void deliver(Line &line);
    void arm(Line &line, qint64 atNs);
    static qint64 nowNs();

    qint64 m_nsPerByte;
    Line m_lines[2];
};

#endif
