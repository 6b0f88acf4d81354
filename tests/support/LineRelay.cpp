#include "LineRelay.h"

#include <QSocketNotifier>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

int openRaw(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

// Bytes are handed on in slices of about this length while a long block
// crosses, and exactly when the last byte of a block is due.
constexpr qint64 kSliceNs = 1000000;

} // namespace

LineRelay::LineRelay(int baudrate, QObject *parent)
    : QObject(parent), m_nsPerByte(qint64(10) * 1000000000 / qMax(1, baudrate))
{
}

LineRelay::~LineRelay()
{
    for (Line &line : m_lines) {
        delete line.readable;
        delete line.wake;
        if (line.timer >= 0)
            ::close(line.timer);
    }
    for (int fd : {m_lines[0].from, m_lines[0].to})
        if (fd >= 0)
            ::close(fd);
}

qint64 LineRelay::nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool LineRelay::open(const QString &hostSide, const QString &deviceSide)
{
    const int host = openRaw(hostSide);
    const int device = openRaw(deviceSide);
    if (host < 0 || device < 0) {
        if (host >= 0)
            ::close(host);
        if (device >= 0)
            ::close(device);
        return false;
    }
    m_lines[0].from = host;
    m_lines[0].to = device;
    m_lines[1].from = device;
    m_lines[1].to = host;
    for (Line &line : m_lines) {
        line.timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (line.timer < 0)
            return false;
        line.readable = new QSocketNotifier(line.from, QSocketNotifier::Read);
        connect(line.readable, &QSocketNotifier::activated, this,
                [this, &line] { onReadable(line); });
        line.wake = new QSocketNotifier(line.timer, QSocketNotifier::Read);
        connect(line.wake, &QSocketNotifier::activated, this, [this, &line] {
            quint64 expirations = 0;
            while (::read(line.timer, &expirations, sizeof expirations) > 0) {
            }
            deliver(line);
        });
    }
    return true;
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
        // The bytes start on the wire once it is free; each takes its time.
        const qint64 start = qMax(nowNs(), line.lineFree);
        line.lineFree = start + n * m_nsPerByte;
        line.queue.append(buffer, n);
        line.queueEnd = line.lineFree;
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
    while (written < due) {
        const ssize_t n = ::write(line.to, line.queue.constData() + written, size_t(due - written));
        if (n <= 0)
            break; // EAGAIN: the rest goes at the next wake-up
        written += n;
    }
    line.queue.remove(0, written);
    line.carried += written;
    if (!line.queue.isEmpty())
        arm(line, written < due ? now + kSliceNs : qMin(line.queueEnd, now + kSliceNs));
}

void LineRelay::arm(Line &line, qint64 atNs)
{
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(atNs / 1000000000);
    spec.it_value.tv_nsec = long(atNs % 1000000000);
    timerfd_settime(line.timer, TFD_TIMER_ABSTIME, &spec, nullptr);
}
