#include "DelayedLink.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/if_tun.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

const char *const DelayedLink::ServerAddress = "10.77.0.2";

namespace {

const char *const productAddress = "10.77.0.1";

using Clock = std::chrono::steady_clock;

// A tun device in the calling thread's namespace, up, point to point.
int makeTun(const char *name, const char *address, const char *peer, QString *why)
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("no /dev/net/tun: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
    ifreq req{};
    req.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &req) < 0) {
        *why = QStringLiteral("no tun device: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return -1;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto setAddress = [&](unsigned long request, const char *text) {
        ifreq a{};
        std::strncpy(a.ifr_name, name, IFNAMSIZ - 1);
        auto *in = reinterpret_cast<sockaddr_in *>(&a.ifr_addr);
        in->sin_family = AF_INET;
        ::inet_pton(AF_INET, text, &in->sin_addr);
        return ::ioctl(s, request, &a) == 0;
    };
    ifreq flags{};
    std::strncpy(flags.ifr_name, name, IFNAMSIZ - 1);
    const bool ok = setAddress(SIOCSIFADDR, address) && setAddress(SIOCSIFDSTADDR, peer) &&
                    ::ioctl(s, SIOCGIFFLAGS, &flags) == 0 &&
                    (flags.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(s, SIOCSIFFLAGS, &flags) == 0);
    ::close(s);
    if (!ok) {
        *why = QStringLiteral("tun device not set up: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

// The suite's thread moves into a namespace of its own once: the rig's
// addresses then meet no other run's.
bool ownNamespace(QString *why)
{
    static int done = 0; // 1 done, -1 failed
    static QString failure;
    if (done == 0) {
        if (::geteuid() != 0) {
            failure = QStringLiteral("needs root for network namespaces and tun devices");
            done = -1;
        } else if (::unshare(CLONE_NEWNET) != 0) {
            failure = QStringLiteral("no network namespace: %1")
                          .arg(QString::fromLocal8Bit(strerror(errno)));
            done = -1;
        } else {
            done = 1;
        }
    }
    *why = failure;
    return done == 1;
}

struct Held
{
    Clock::time_point due;
    std::vector<char> packet;
};

} // namespace

struct DelayedLink::Rig
{
    QString why;
    int productTun = -1;
    int serverTun = -1;
    int serverNamespace = -1;
    int listener = -1;
    quint16 port = 0;
    Clock::duration oneWay{};
    std::atomic<bool> stop{false};
    std::thread forwarder;
    std::thread server;

    mutable std::mutex lock;
    QByteArray received;
    // Where received stood after each read, and when.
    std::vector<std::pair<qint64, Clock::time_point>> reads;
    int receiveBuffer = 0;
    QString passage;
    int readRate = 0;
    Clock::time_point pausedUntil{};
    bool silenceAsked = false;

    void forward();
    void serve();
};

DelayedLink::DelayedLink() : d(std::make_unique<Rig>()) {}

DelayedLink::~DelayedLink()
{
    d->stop = true;
    if (d->forwarder.joinable())
        d->forwarder.join();
    if (d->server.joinable())
        d->server.join();
    for (int fd : {d->productTun, d->serverTun, d->serverNamespace, d->listener})
        if (fd >= 0)
            ::close(fd);
}

QString DelayedLink::whyNot() const
{
    return d->why;
}

quint16 DelayedLink::serverPort() const
{
    return d->port;
}

bool DelayedLink::start(int roundTripMs)
{
    if (!ownNamespace(&d->why))
        return false;
    d->oneWay = std::chrono::microseconds(qint64(roundTripMs) * 500);
    // One rig at a time in this namespace: the device name is the rig's.
    d->productTun = makeTun("dlink0", productAddress, ServerAddress, &d->why);
    if (d->productTun < 0)
        return false;
    // The server's namespace is made by a thread that then leaves it
    // behind for the server's thread, and holds its tun device.
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread maker([&] {
        QString why;
        if (::unshare(CLONE_NEWNET) != 0) {
            why = QStringLiteral("no second namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        } else {
            d->serverTun = makeTun("dlink1", ServerAddress, productAddress, &why);
            d->serverNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            if (d->serverTun >= 0) {
                d->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                // Set before listening, so the connection's window scale
                // is chosen for it, as a server's own setting would be.
                if (d->receiveBuffer > 0)
                    ::setsockopt(d->listener, SOL_SOCKET, SO_RCVBUF, &d->receiveBuffer,
                                 sizeof d->receiveBuffer);
                sockaddr_in at{};
                at.sin_family = AF_INET;
                ::inet_pton(AF_INET, ServerAddress, &at.sin_addr);
                socklen_t size = sizeof at;
                if (::bind(d->listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
                    ::listen(d->listener, 1) != 0 ||
                    ::getsockname(d->listener, reinterpret_cast<sockaddr *>(&at), &size) != 0)
                    why = QStringLiteral("server does not listen: %1")
                              .arg(QString::fromLocal8Bit(strerror(errno)));
                d->port = ntohs(at.sin_port);
            }
        }
        std::lock_guard<std::mutex> g(m);
        d->why = why;
        ready = true;
        cv.notify_one();
    });
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return ready; });
    }
    maker.join();
    if (!d->why.isEmpty() || d->serverTun < 0)
        return false;
    d->forwarder = std::thread([this] { d->forward(); });
    d->server = std::thread([this] { d->serve(); });
    return true;
}

void DelayedLink::Rig::forward()
{
    std::deque<Held> toServer;
    std::deque<Held> toProduct;
    std::vector<char> buffer(65536);
    auto note = [this](const std::vector<char> &p, bool outward) {
        // IPv4 and TCP only; the payload's length from the headers.
        if (p.size() < 40 || (p[0] >> 4) != 4 || p[9] != IPPROTO_TCP)
            return;
        const int ipLength = (p[0] & 0x0f) * 4;
        const int total = (quint8(p[2]) << 8) | quint8(p[3]);
        const int tcpLength = (quint8(p[ipLength + 12]) >> 4) * 4;
        const int payload = total - ipLength - tcpLength;
        std::lock_guard<std::mutex> g(lock);
        if (!outward)
            passage += QLatin1Char('<');
        else if (payload > 0)
            passage += QLatin1Char('>');
        if (passage.size() > 100000)
            passage.remove(0, 50000);
    };
    while (!stop) {
        const Clock::time_point now = Clock::now();
        for (auto *queue : {&toServer, &toProduct}) {
            const int out = queue == &toServer ? serverTun : productTun;
            while (!queue->empty() && queue->front().due <= now) {
                const std::vector<char> &p = queue->front().packet;
                (void)!::write(out, p.data(), p.size());
                queue->pop_front();
            }
        }
        Clock::time_point next = now + std::chrono::milliseconds(20);
        for (auto *queue : {&toServer, &toProduct})
            if (!queue->empty())
                next = std::min(next, queue->front().due);
        pollfd fds[2] = {{productTun, POLLIN, 0}, {serverTun, POLLIN, 0}};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        ::poll(fds, 2, int(std::max<qint64>(0, wait.count())));
        for (int i = 0; i < 2; ++i) {
            for (;;) {
                const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                std::vector<char> p(buffer.begin(), buffer.begin() + n);
                note(p, i == 0);
                auto &queue = i == 0 ? toServer : toProduct;
                // A router's queue is bounded too.
                if (queue.size() < 20000)
                    queue.push_back({Clock::now() + oneWay, std::move(p)});
            }
        }
    }
}

void DelayedLink::Rig::serve()
{
    if (::setns(serverNamespace, CLONE_NEWNET) != 0)
        return;
    pollfd wait{listener, POLLIN, 0};
    int client = -1;
    while (!stop && client < 0) {
        if (::poll(&wait, 1, 50) > 0)
            client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0)
        return;
    std::vector<char> buffer(65536);
    Clock::time_point budgetAt = Clock::now();
    double budget = 0;
    bool silent = false;
    while (!stop) {
        int rate = 0;
        bool paused = false;
        {
            std::lock_guard<std::mutex> g(lock);
            rate = readRate;
            paused = Clock::now() < pausedUntil;
            if (silenceAsked && !silent) {
                silent = true;
                // A filter that passes nothing: this end's system drops
                // every segment before TCP sees it.
                sock_filter dropAll = BPF_STMT(BPF_RET | BPF_K, 0);
                const sock_fprog program{1, &dropAll};
                ::setsockopt(client, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
            }
        }
        const Clock::time_point now = Clock::now();
        if (rate > 0) {
            budget = std::min<double>(budget + rate * std::chrono::duration<double>(now - budgetAt).count(),
                                      std::max(rate / 10, 1));
        }
        budgetAt = now;
        if (paused || silent || (rate > 0 && budget < 1)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd in{client, POLLIN, 0};
        if (::poll(&in, 1, 10) <= 0)
            continue;
        const size_t most = rate > 0 ? size_t(budget) : buffer.size();
        const ssize_t n = ::recv(client, buffer.data(), std::min(most, buffer.size()), MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n < 0)
            continue;
        budget -= double(n);
        std::lock_guard<std::mutex> g(lock);
        received.append(buffer.data(), n);
        reads.emplace_back(received.size(), Clock::now());
    }
    ::close(client);
}

void DelayedLink::setReceiveBuffer(int bytes)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->receiveBuffer = bytes;
}

void DelayedLink::setReadRate(int bytesPerSecond)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->readRate = bytesPerSecond;
}

void DelayedLink::pauseReading(int ms)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->pausedUntil = Clock::now() + std::chrono::milliseconds(ms);
}

void DelayedLink::silence()
{
    std::lock_guard<std::mutex> g(d->lock);
    d->silenceAsked = true;
}

QByteArray DelayedLink::received() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->received;
}

qint64 DelayedLink::receivedSize() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->received.size();
}

qint64 DelayedLink::readAtNs(qint64 bytes) const
{
    std::lock_guard<std::mutex> g(d->lock);
    const auto at = std::lower_bound(
        d->reads.begin(), d->reads.end(), bytes,
        [](const std::pair<qint64, Clock::time_point> &read, qint64 b) { return read.first < b; });
    if (at == d->reads.end())
        return -1;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at->second.time_since_epoch()).count();
}

QString DelayedLink::passage() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->passage;
}
