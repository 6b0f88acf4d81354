#include "PlainRelay.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

struct PlainRelay::Thread
{
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
    std::atomic<qint64> written{0};
    mutable std::mutex lock;
    std::condition_variable handed;
    std::deque<QByteArray> waiting;
    QString why;
    int line = -1;

    void run(sockaddr_in to);
    void fail(const char *what)
    {
        std::lock_guard<std::mutex> g(lock);
        why = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                           QString::fromLocal8Bit(strerror(errno)));
    }
};

PlainRelay::PlainRelay() : d(std::make_unique<Thread>()) {}

PlainRelay::~PlainRelay()
{
    {
        std::lock_guard<std::mutex> g(d->lock);
        d->stop = true;
    }
    d->handed.notify_all();
    if (d->thread.joinable())
        d->thread.join();
    if (d->line >= 0)
        ::close(d->line);
}

void PlainRelay::connectTo(const char *address, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &to.sin_addr);
    d->thread = std::thread([this, to] { d->run(to); });
}

void PlainRelay::Thread::run(sockaddr_in to)
{
    line = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (line < 0) {
        fail("no socket");
        return;
    }
    const int on = 1;
    ::setsockopt(line, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(line, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        fail("the relay could not connect");
        return;
    }
    // A write blocks until the system took it all; it looks up this often
    // only to see whether the relay is being taken down (set only now: it
    // would cut the connecting short too).
    const timeval slice{0, 100000};
    ::setsockopt(line, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
    connected = true;
    for (;;) {
        QByteArray bytes;
        {
            std::unique_lock<std::mutex> g(lock);
            handed.wait(g, [this] { return stop || !waiting.empty(); });
            if (stop)
                return;
            bytes = waiting.front();
            waiting.pop_front();
        }
        qint64 at = 0;
        while (at < bytes.size() && !stop) {
            const ssize_t n =
                ::send(line, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n > 0) {
                at += n;
                written += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                fail("the relay's connection failed");
                return;
            }
        }
    }
}

bool PlainRelay::connected() const
{
    return d->connected;
}

QString PlainRelay::whyNot() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->why;
}

void PlainRelay::hand(const QByteArray &bytes)
{
    {
        std::lock_guard<std::mutex> g(d->lock);
        d->waiting.push_back(bytes);
    }
    d->handed.notify_one();
}

qint64 PlainRelay::written() const
{
    return d->written;
}
