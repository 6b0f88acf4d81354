#include "LineRelay.h"

#include <QIODevice>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

void makeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
}

int openRaw(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0)
        makeRaw(fd);
    return fd;
}

// Bytes are handed on in slices of about this length while a long block
// crosses, and exactly when the last byte of a block is due.
constexpr qint64 kSliceNs = 1000000;

// The device's side of the line inside the helper's process.
class DeviceEnd : public QIODevice
{
public:
    DeviceEnd(LineRelay &line, QObject *parent) : QIODevice(parent), m_line(line)
    {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    void arrive(const QByteArray &bytes)
    {
        m_in += bytes;
        Q_EMIT readyRead();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_in.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_in.size());
        std::memcpy(data, m_in.constData(), size_t(n));
        m_in.remove(0, qsizetype(n));
        return n;
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        m_line.fromDevice(QByteArray(data, qsizetype(size)));
        return size;
    }

private:
    LineRelay &m_line;
    QByteArray m_in;
};

} // namespace

LineRelay::LineRelay(int baudrate, QObject *parent)
    : QObject(parent), m_nsPerByte(qint64(10) * 1000000000 / qMax(1, baudrate))
{
    for (Line &line : m_lines)
        setUpLine(line);
}

LineRelay::~LineRelay()
{
    for (Line &line : m_lines) {
        delete line.readable;
        delete line.wake;
        if (line.timer >= 0)
            ::close(line.timer);
    }
    for (int fd : {m_hostFd, m_hostSlave})
        if (fd >= 0)
            ::close(fd);
}

qint64 LineRelay::nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool LineRelay::setUpLine(Line &line)
{
    line.timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (line.timer < 0)
        return false;
    line.wake = new QSocketNotifier(line.timer, QSocketNotifier::Read);
    connect(line.wake, &QSocketNotifier::activated, this, [this, &line] {
        quint64 expirations = 0;
        while (::read(line.timer, &expirations, sizeof expirations) > 0) {
        }
        deliver(line);
    });
    return true;
}

bool LineRelay::makeHostPty()
{
    m_hostFd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_hostFd < 0 || grantpt(m_hostFd) != 0 || unlockpt(m_hostFd) != 0)
        return false;
    const char *name = ptsname(m_hostFd);
    if (!name)
        return false;
    m_hostPath = QString::fromLocal8Bit(name);
    // Held open and raw from the start: no echo of the device's first bytes,
    // and the line stays when the host closes and reopens its port.
    m_hostSlave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_hostSlave < 0)
        return false;
    makeRaw(m_hostSlave);
    makeRaw(m_hostFd);
    listen(m_lines[0], m_hostFd);
    m_lines[1].to = m_hostFd;
    return true;
}

bool LineRelay::openHost(const QString &path)
{
    m_hostFd = openRaw(path);
    if (m_hostFd < 0)
        return false;
    listen(m_lines[0], m_hostFd);
    m_lines[1].to = m_hostFd;
    return true;
}

void LineRelay::setDevice(Sink sink)
{
    m_lines[0].sink = std::move(sink);
}

QIODevice *LineRelay::deviceEnd()
{
    if (!m_deviceEnd) {
        auto *end = new DeviceEnd(*this, this);
        m_deviceEnd = end;
        setDevice([end](const QByteArray &bytes) { end->arrive(bytes); });
    }
    return m_deviceEnd;
}

void LineRelay::fromDevice(const QByteArray &bytes)
{
    take(m_lines[1], bytes.constData(), bytes.size());
    deliver(m_lines[1]);
}

void LineRelay::listen(Line &line, int fd)
{
    line.from = fd;
    line.readable = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(line.readable, &QSocketNotifier::activated, this, [this, &line] { onReadable(line); });
}

void LineRelay::take(Line &line, const char *bytes, qint64 n)
{
    if (n <= 0)
        return;
    // The bytes start on the wire once it is free; each takes its time.
    const qint64 start = qMax(nowNs(), line.lineFree);
    line.lineFree = start + n * m_nsPerByte;
    line.queue.append(bytes, qsizetype(n));
    line.queueEnd = line.lineFree;
}

void LineRelay::onReadable(Line &line)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(line.from, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        if (n <= 0) {
            // The other side went away: nothing more comes from this end.
            line.readable->setEnabled(false);
            break;
        }
        take(line, buffer, n);
    }
    deliver(line);
}

void LineRelay::deliver(Line &line)
{
    if (line.queue.isEmpty())
        return;
    const qint64 now = nowNs();
    // The queue's bytes cross one after the other, ending at queueEnd.
    const qint64 notYet = (line.queueEnd - now + m_nsPerByte - 1) / m_nsPerByte;
    const qint64 due =
        qBound<qint64>(0, line.queue.size() - qMax<qint64>(0, notYet), line.queue.size());
    qint64 written = 0;
    if (line.to < 0) {
        if (due > 0 && line.sink)
            line.sink(line.queue.left(qsizetype(due)));
        written = due;
    } else {
        while (written < due) {
            const ssize_t n =
                ::write(line.to, line.queue.constData() + written, size_t(due - written));
            if (n <= 0)
                break; // EAGAIN: the rest goes at the next wake-up
            written += n;
        }
    }
    line.queue.remove(0, qsizetype(written));
    line.carried += written;
    if (!line.queue.isEmpty())
        arm(line, written < due ? now + kSliceNs : qMin(line.queueEnd, now + kSliceNs));
}

void LineRelay::arm(Line &line, qint64 atNs)
{
    itimerspec due{};
    due.it_value.tv_sec = time_t(atNs / 1000000000);
    due.it_value.tv_nsec = long(atNs % 1000000000);
    timerfd_settime(line.timer, TFD_TIMER_ABSTIME, &due, nullptr);
}
