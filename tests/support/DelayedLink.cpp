#include "DelayedLink.h"

#include "own_network.h"
#include "prompt_wakeups.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/filter.h>
#include <linux/if_link.h>
#include <linux/if_packet.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <linux/veth.h>
#include <mutex>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

const char *const DelayedLink::ServerAddress = "10.77.0.2";
const char *const kRigBehind = "needs a rig that keeps its delay: ";

namespace {

const char *const productAddress = "10.77.0.1";

using Clock = std::chrono::steady_clock;

// A frame held this much beyond what was asked is told as held late: a
// busy machine wakes the forwarder that late now and then.
constexpr qint64 HeldLateUs = 50000;

// Each end the stack sends from has a fixed hardware address and answers
// no address questions: the forwarder puts the far end's address on every
// frame it hands on, and no question waits a round trip.
const unsigned char productHardware[ETH_ALEN] = {0x02, 0x00, 0x0a, 0x4d, 0x00, 0x01};
const unsigned char serverHardware[ETH_ALEN] = {0x02, 0x00, 0x0a, 0x4d, 0x00, 0x02};
// The product's end and the forwarder's end facing it; the server's end
// (in the server's namespace) and the forwarder's end facing it.
const char *const productEnd = "dlink0";
const char *const productFacing = "dlink0f";
const char *const serverEnd = "dlink1";
const char *const serverFacing = "dlink1f";

QString failure(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// A request to the calling thread's namespace's routing socket.
class LinkRequest
{
public:
    LinkRequest(int type, int flags)
    {
        m_head->nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
        m_head->nlmsg_type = quint16(type);
        m_head->nlmsg_flags = quint16(NLM_F_REQUEST | NLM_F_ACK | flags);
        reinterpret_cast<ifinfomsg *>(NLMSG_DATA(m_head))->ifi_family = AF_UNSPEC;
    }
    void add(int type, const void *data, size_t size)
    {
        auto *at = reinterpret_cast<rtattr *>(m_buffer + NLMSG_ALIGN(m_head->nlmsg_len));
        at->rta_type = quint16(type);
        at->rta_len = quint16(RTA_LENGTH(size));
        // A nest's head carries no data of its own.
        if (size > 0)
            std::memcpy(RTA_DATA(at), data, size);
        m_head->nlmsg_len = NLMSG_ALIGN(m_head->nlmsg_len) + RTA_ALIGN(at->rta_len);
    }
    void add(int type, const char *text) { add(type, text, std::strlen(text) + 1); }
    rtattr *open(int type)
    {
        auto *at = reinterpret_cast<rtattr *>(m_buffer + NLMSG_ALIGN(m_head->nlmsg_len));
        add(type, nullptr, 0);
        return at;
    }
    void close(rtattr *nest)
    {
        nest->rta_len = quint16(m_buffer + m_head->nlmsg_len - reinterpret_cast<char *>(nest));
    }
    // Room for an interface's header inside a nest.
    void addInterfaceHeader()
    {
        const ifinfomsg header{};
        std::memcpy(m_buffer + NLMSG_ALIGN(m_head->nlmsg_len), &header, sizeof header);
        m_head->nlmsg_len = NLMSG_ALIGN(m_head->nlmsg_len) + NLMSG_ALIGN(sizeof header);
    }
    bool send(QString *why)
    {
        const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (s < 0) {
            *why = failure("no routing socket");
            return false;
        }
        bool done = ::send(s, m_buffer, m_head->nlmsg_len, 0) == ssize_t(m_head->nlmsg_len);
        if (done) {
            alignas(nlmsghdr) char answer[4096];
            const ssize_t n = ::recv(s, answer, sizeof answer, 0);
            const auto *reply = reinterpret_cast<const nlmsghdr *>(answer);
            done = n >= ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))) && reply->nlmsg_type == NLMSG_ERROR;
            if (done) {
                const int error = reinterpret_cast<const nlmsgerr *>(NLMSG_DATA(reply))->error;
                errno = -error;
                done = error == 0;
            }
        }
        if (!done)
            *why = failure("the system refused a link");
        ::close(s);
        return done;
    }

private:
    alignas(nlmsghdr) char m_buffer[1024]{};
    nlmsghdr *m_head = reinterpret_cast<nlmsghdr *>(m_buffer);
};

// A pair of virtual Ethernet ends in the calling thread's namespace, the
// second moved into the namespace of peerNamespace where that is given.
bool makePair(const char *name, const unsigned char *hardware, const char *peer, int peerNamespace,
              QString *why)
{
    LinkRequest request(RTM_NEWLINK, NLM_F_CREATE | NLM_F_EXCL);
    request.add(IFLA_IFNAME, name);
    request.add(IFLA_ADDRESS, hardware, ETH_ALEN);
    rtattr *info = request.open(IFLA_LINKINFO);
    request.add(IFLA_INFO_KIND, "veth");
    rtattr *data = request.open(IFLA_INFO_DATA);
    rtattr *peerInfo = request.open(VETH_INFO_PEER);
    request.addInterfaceHeader();
    request.add(IFLA_IFNAME, peer);
    const quint32 fd = quint32(peerNamespace);
    if (peerNamespace >= 0)
        request.add(IFLA_NET_NS_FD, &fd, sizeof fd);
    request.close(peerInfo);
    request.close(data);
    request.close(info);
    return request.send(why);
}

// Takes a pair away, both ends, wherever the other end is.
void removePair(const char *name)
{
    LinkRequest request(RTM_DELLINK, 0);
    request.add(IFLA_IFNAME, name);
    QString ignored;
    request.send(&ignored);
}

// Brings an end up in the calling thread's namespace, with an address on a
// /24 where one is given. A sending end hands whole frames with whole sums
// to the forwarder: the system must not leave segmenting or sums to a
// device that has none.
bool bringUp(const char *name, const char *address, QString *why)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto request = [name] {
        ifreq r{};
        std::strncpy(r.ifr_name, name, IFNAMSIZ - 1);
        return r;
    };
    auto setAddress = [&](unsigned long what, const char *text) {
        ifreq a = request();
        auto *in = reinterpret_cast<sockaddr_in *>(&a.ifr_addr);
        in->sin_family = AF_INET;
        ::inet_pton(AF_INET, text, &in->sin_addr);
        return ::ioctl(s, what, &a) == 0;
    };
    auto offload = [&](quint32 command) {
        ethtool_value off{command, 0};
        ifreq r = request();
        r.ifr_data = reinterpret_cast<char *>(&off);
        return ::ioctl(s, SIOCETHTOOL, &r) == 0;
    };
    bool ok = true;
    if (address) {
        ok = setAddress(SIOCSIFADDR, address) && setAddress(SIOCSIFNETMASK, "255.255.255.0") &&
             offload(ETHTOOL_STSO) && offload(ETHTOOL_SGSO) && offload(ETHTOOL_SSG) &&
             offload(ETHTOOL_STXCSUM);
    }
    ifreq flags = request();
    ok = ok && ::ioctl(s, SIOCGIFFLAGS, &flags) == 0;
    flags.ifr_flags |= IFF_UP;
    if (address)
        flags.ifr_flags |= IFF_NOARP;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &flags) == 0;
    if (!ok)
        *why = failure("link end not set up");
    ::close(s);
    return ok;
}

// A socket that takes and hands on every frame of an end, those it sends
// itself left out.
int frameSocket(const char *name, QString *why)
{
    const int s = ::socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_ALL);
    at.sll_ifindex = int(::if_nametoindex(name));
    const int one = 1;
    // Room for a round trip's worth of frames the forwarder has not yet
    // taken; any size where the system keeps to its own ceiling.
    const int room = 8 << 20;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
        *why = failure("no frame socket");
        if (s >= 0)
            ::close(s);
        return -1;
    }
    ::setsockopt(s, SOL_PACKET, PACKET_IGNORE_OUTGOING, &one, sizeof one);
    // Each frame stamped as it came, for the forwarder to hold it from then.
    ::setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
    if (::setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    return s;
}

struct Held
{
    Clock::time_point came;
    Clock::time_point due;
    std::vector<char> packet;
};

} // namespace

struct DelayedLink::Rig
{
    // One connection the server takes, and the receiver behind it that
    // reads it.
    struct Reader
    {
        int listener = -1;
        quint16 port = 0;
        std::thread thread;
        // Under the rig's lock: what it read, where that stood after each
        // read and when, what it could not make up of its pace (bytes),
        // and what its system held unread at its last look.
        QByteArray received;
        std::vector<std::pair<qint64, Clock::time_point>> reads;
        double readingLost = 0;
        qint64 unread = 0;
        // Where the segments toward it ended at most, and how many were
        // sent again, as they passed the forwarder.
        quint32 sentEnd = 0;
        int resent = 0;
    };

    QString why;
    // The forwarder's frame sockets on its ends facing the product and the
    // server.
    int productFrames = -1;
    int serverFrames = -1;
    bool pairsMade = false;
    int serverNamespace = -1;
    Reader readers[2]; // End::Window, End::Relay
    Clock::duration oneWay{};
    // What the forwarder holds each frame beyond oneWay.
    Clock::duration heldLonger{};
    std::atomic<bool> stop{false};
    std::thread forwarder;

    mutable std::mutex lock;
    // How long the forwarder held each frame it passed, in us, toward the
    // server [0] and back [1]: the most recent, a bounded number.
    std::vector<qint64> held[2];
    // The most it held a frame beyond what was asked, in us, each way, and
    // how many frames it held more than HeldLateUs beyond.
    qint64 mostBeyondUs[2] = {0, 0};
    int heldLate[2] = {0, 0};
    int receiveBuffer = 0;
    QString passage;
    int readRate = 0;
    Clock::time_point pausedUntil{};
    bool silenceAsked = false;
    // The answers of a receiver behind the server (answerEach).
    int answerEvery = 0;
    QByteArray answer;
    Clock::duration answerAfter{};
    int answerPieces = 1;
    qint64 silenceAt = -1;
    std::deque<Clock::time_point> answersDue;
    std::vector<Clock::time_point> answered;

    Reader &reader(End end) { return readers[end == End::Window ? 0 : 1]; }
    const Reader &reader(End end) const { return readers[end == End::Window ? 0 : 1]; }
    bool makeServerSide(int suiteNamespace);
    bool listen(Reader &reader);
    void forward();
    void serve(End end);
    // Under the lock: answers owed for what was read so far, and the
    // silence asked once so much was read.
    void noteAnswersOwed();
    // Sends the answers due by now; how long until the next one is.
    Clock::duration sendAnswersDue(int client, Clock::time_point now);
};

DelayedLink::DelayedLink() : d(std::make_unique<Rig>()) {}

DelayedLink::~DelayedLink()
{
    d->stop = true;
    if (d->forwarder.joinable())
        d->forwarder.join();
    for (Rig::Reader &reader : d->readers)
        if (reader.thread.joinable())
            reader.thread.join();
    for (int fd : {d->productFrames, d->serverFrames, d->serverNamespace, d->readers[0].listener,
                   d->readers[1].listener})
        if (fd >= 0)
            ::close(fd);
    // Both pairs go now, not when the server's namespace is let go (the
    // system does that later): the next rig takes the same names.
    if (d->pairsMade) {
        removePair(productEnd);
        removePair(serverFacing);
    }
}

QString DelayedLink::whyNot() const
{
    return d->why;
}

quint16 DelayedLink::serverPort() const
{
    return d->reader(End::Window).port;
}

quint16 DelayedLink::relayPort() const
{
    return d->reader(End::Relay).port;
}

// On a thread that made a namespace of its own for the server: the
// server's end of its pair, the other end moved to the suite's namespace,
// and the server listening.
bool DelayedLink::Rig::makeServerSide(int suiteNamespace)
{
    if (::unshare(CLONE_NEWNET) != 0) {
        why = failure("no namespace for the server");
        return false;
    }
    serverNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (!makePair(serverEnd, serverHardware, serverFacing, suiteNamespace, &why))
        return false;
    pairsMade = true;
    if (!bringUp(serverEnd, ServerAddress, &why))
        return false;
    return listen(readers[0]) && listen(readers[1]);
}

bool DelayedLink::Rig::listen(Reader &reader)
{
    reader.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before listening, so the connection's window scale is chosen for
    // it, as a server's own setting would be.
    if (receiveBuffer > 0)
        ::setsockopt(reader.listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, ServerAddress, &at.sin_addr);
    socklen_t size = sizeof at;
    if (::bind(reader.listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
        ::listen(reader.listener, 1) != 0 ||
        ::getsockname(reader.listener, reinterpret_cast<sockaddr *>(&at), &size) != 0) {
        why = failure("the server does not listen");
        return false;
    }
    reader.port = ntohs(at.sin_port);
    return true;
}

bool DelayedLink::start(int roundTripMs)
{
    // The suite's own namespace, where it holds the rights; one rig at a
    // time in it, the ends' names being the rig's.
    if (const char *missing = own_network_missing()) {
        d->why = QString::fromLocal8Bit(missing);
        return false;
    }
    d->oneWay = std::chrono::microseconds(qint64(roundTripMs) * 500);
    const int suiteNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (suiteNamespace < 0) {
        d->why = failure("the suite's namespace unread");
        return false;
    }
    // The server's namespace is made by a thread that then leaves it
    // behind for the server's thread.
    bool serverSide = false;
    std::thread maker([&] { serverSide = d->makeServerSide(suiteNamespace); });
    maker.join();
    ::close(suiteNamespace);
    if (!serverSide)
        return false;
    if (!makePair(productEnd, productHardware, productFacing, -1, &d->why) ||
        !bringUp(productEnd, productAddress, &d->why) ||
        !bringUp(productFacing, nullptr, &d->why) || !bringUp(serverFacing, nullptr, &d->why))
        return false;
    d->productFrames = frameSocket(productFacing, &d->why);
    d->serverFrames = frameSocket(serverFacing, &d->why);
    if (d->productFrames < 0 || d->serverFrames < 0)
        return false;
    d->forwarder = std::thread([this] { d->forward(); });
    for (End end : {End::Window, End::Relay})
        d->reader(end).thread = std::thread([this, end] { d->serve(end); });
    return true;
}

void DelayedLink::Rig::forward()
{
    // A frame goes when it is due, not a slice of other work later.
    wake_promptly();
    std::deque<Held> toServer;
    std::deque<Held> toProduct;
    std::vector<char> buffer(65536);
    const qint64 askedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(oneWay + heldLonger).count();
    auto note = [this](const std::vector<char> &frame, bool outward) {
        // IPv4 and TCP only; the payload's length from the headers.
        const char *p = frame.data() + ETH_HLEN;
        if (frame.size() < ETH_HLEN + 40 || quint8(frame[12]) != 0x08 || frame[13] != 0 ||
            (p[0] >> 4) != 4 || p[9] != IPPROTO_TCP)
            return;
        const int ipLength = (p[0] & 0x0f) * 4;
        if (frame.size() < size_t(ETH_HLEN + ipLength + 20))
            return;
        // The server's end of a connection is its port.
        const int serverSide = ipLength + (outward ? 2 : 0);
        const int port = (quint8(p[serverSide]) << 8) | quint8(p[serverSide + 1]);
        const int total = (quint8(p[2]) << 8) | quint8(p[3]);
        const int tcpLength = (quint8(p[ipLength + 12]) >> 4) * 4;
        const int payload = total - ipLength - tcpLength;
        std::lock_guard<std::mutex> g(lock);
        // A segment toward the server that ends no later than one already
        // seen is sent again, on either connection.
        if (outward && payload > 0) {
            quint32 seq = 0;
            for (int i = 4; i < 8; ++i)
                seq = (seq << 8) | quint8(p[ipLength + i]);
            const quint32 end = seq + quint32(payload);
            for (Reader &r : readers)
                if (port == r.port) {
                    if (r.sentEnd != 0 && qint32(end - r.sentEnd) <= 0)
                        ++r.resent;
                    else
                        r.sentEnd = end;
                }
        }
        // The passage is the window's connection's only.
        if (port != readers[0].port)
            return;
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
            const bool outward = queue == &toServer;
            const int out = outward ? serverFrames : productFrames;
            while (!queue->empty() && queue->front().due <= now) {
                std::vector<char> &frame = queue->front().packet;
                std::memcpy(frame.data(), outward ? serverHardware : productHardware, ETH_ALEN);
                (void)!::send(out, frame.data(), frame.size(), 0);
                {
                    std::lock_guard<std::mutex> g(lock);
                    std::vector<qint64> &times = held[outward ? 0 : 1];
                    if (times.size() >= 65536)
                        times.erase(times.begin(), times.begin() + 32768);
                    times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                        Clock::now() - queue->front().came)
                                        .count());
                    const int way = outward ? 0 : 1;
                    const qint64 beyond = times.back() - askedUs;
                    mostBeyondUs[way] = std::max(mostBeyondUs[way], beyond);
                    if (beyond > HeldLateUs)
                        ++heldLate[way];
                }
                queue->pop_front();
            }
        }
        Clock::time_point next = now + std::chrono::milliseconds(20);
        for (auto *queue : {&toServer, &toProduct})
            if (!queue->empty())
                next = std::min(next, queue->front().due);
        pollfd fds[2] = {{productFrames, POLLIN, 0}, {serverFrames, POLLIN, 0}};
        // To the microsecond: a wait cut to whole ms ends early and spins.
        const auto wait = std::max(std::chrono::duration_cast<std::chrono::microseconds>(
                                       next - now + std::chrono::microseconds(1)),
                                   std::chrono::microseconds(0));
        const timespec waitFor{time_t(wait.count() / 1000000), long(wait.count() % 1000000) * 1000};
        ::ppoll(fds, 2, &waitFor, nullptr);
        for (int i = 0; i < 2; ++i) {
            for (;;) {
                sockaddr_ll from{};
                socklen_t size = sizeof from;
                const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr *>(&from), &size);
                if (n <= 0)
                    break;
                if (from.sll_pkttype == PACKET_OUTGOING || n < ETH_HLEN)
                    continue;
                std::vector<char> frame(buffer.begin(), buffer.begin() + n);
                // Held from when the frame came, not from when this thread was
                // let run: on a busy machine the thread may wake late, and the
                // link's delay would grow by that.
                Clock::time_point came = Clock::now();
                timespec stamp{};
                if (::ioctl(fds[i].fd, SIOCGSTAMPNS, &stamp) == 0) {
                    timespec real{};
                    ::clock_gettime(CLOCK_REALTIME, &real);
                    const auto ago = std::chrono::seconds(real.tv_sec - stamp.tv_sec) +
                                     std::chrono::nanoseconds(real.tv_nsec - stamp.tv_nsec);
                    if (ago > Clock::duration::zero() && ago < oneWay)
                        came -= ago;
                }
                note(frame, i == 0);
                auto &queue = i == 0 ? toServer : toProduct;
                // A router's queue is bounded too.
                if (queue.size() < 20000)
                    queue.push_back({came, came + oneWay + heldLonger, std::move(frame)});
            }
        }
    }
}

void DelayedLink::Rig::serve(End end)
{
    if (::setns(serverNamespace, CLONE_NEWNET) != 0)
        return;
    // A receiver's line reads at its pace however busy the machine is.
    wake_promptly();
    Reader &me = reader(end);
    // A receiver behind the window's connection answers it.
    const bool answering = end == End::Window;
    pollfd wait{me.listener, POLLIN, 0};
    int client = -1;
    while (!stop && client < 0) {
        if (::poll(&wait, 1, 50) > 0)
            client = ::accept4(me.listener, nullptr, nullptr, SOCK_CLOEXEC);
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
        Clock::duration answerIn = std::chrono::milliseconds(10);
        if (!silent && answering)
            answerIn = sendAnswersDue(client, now);
        int waiting = 0;
        ::ioctl(client, FIONREAD, &waiting);
        {
            std::lock_guard<std::mutex> g(lock);
            me.unread = waiting;
        }
        if (rate > 0) {
            // A receiver's line drains at its rate whether or not this
            // thread is let run: time it lost on a busy machine while bytes
            // waited is made up, up to a second's worth, as a bridge's
            // buffer to its line would. With nothing waiting it takes at
            // most a tenth of a second's worth at once.
            const double owed =
                budget + rate * std::chrono::duration<double>(now - budgetAt).count();
            budget =
                std::min<double>(owed, waiting > 0 ? std::max(rate, 1) : std::max(rate / 10, 1));
            if (waiting > 0 && owed > budget) {
                std::lock_guard<std::mutex> g(lock);
                me.readingLost += owed - budget;
            }
        }
        budgetAt = now;
        if (paused || silent || (rate > 0 && budget < 1)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd in{client, POLLIN, 0};
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(
            answerIn + std::chrono::microseconds(999));
        if (::poll(&in, 1, int(std::clamp<qint64>(waitMs.count(), 0, 10))) <= 0)
            continue;
        const size_t most = rate > 0 ? size_t(budget) : buffer.size();
        const ssize_t n =
            ::recv(client, buffer.data(), std::min(most, buffer.size()), MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n < 0)
            continue;
        budget -= double(n);
        std::lock_guard<std::mutex> g(lock);
        me.received.append(buffer.data(), n);
        me.reads.emplace_back(me.received.size(), Clock::now());
        me.unread = std::max<qint64>(0, me.unread - n);
        if (answering)
            noteAnswersOwed();
    }
    ::close(client);
}

void DelayedLink::Rig::noteAnswersOwed()
{
    const QByteArray &received = reader(End::Window).received;
    if (silenceAt >= 0 && received.size() >= silenceAt)
        silenceAsked = true;
    if (answerEvery <= 0)
        return;
    const qint64 owed = received.size() / answerEvery;
    while (qint64(answered.size() + answersDue.size()) < owed)
        answersDue.push_back(Clock::now() + answerAfter);
}

Clock::duration DelayedLink::Rig::sendAnswersDue(int client, Clock::time_point now)
{
    std::lock_guard<std::mutex> g(lock);
    while (!answersDue.empty() && answersDue.front() <= now && !silenceAsked) {
        // In pieces a little apart, as a relay passes a receiver's line on
        // as it comes; its system sends a piece only once the one before
        // is acknowledged, the rest gathered meanwhile.
        const int step = (int(answer.size()) + answerPieces - 1) / answerPieces;
        for (int at = 0; at < answer.size(); at += step) {
            if (at > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            (void)!::send(client, answer.constData() + at,
                          size_t(std::min<int>(step, int(answer.size()) - at)), MSG_NOSIGNAL);
        }
        answered.push_back(Clock::now());
        answersDue.pop_front();
    }
    return answersDue.empty() ? Clock::duration(std::chrono::milliseconds(10))
                              : std::max(answersDue.front() - now, Clock::duration::zero());
}

void DelayedLink::answerEach(int packageBytes, const QByteArray &answer, int afterMs, int pieces)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->answerEvery = packageBytes;
    d->answer = answer;
    d->answerAfter = std::chrono::milliseconds(afterMs);
    d->answerPieces = std::max(pieces, 1);
}

void DelayedLink::silenceOnceRead(qint64 bytes)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->silenceAt = bytes;
}

qint64 DelayedLink::answeredAtNs(int n) const
{
    std::lock_guard<std::mutex> g(d->lock);
    if (n < 0 || size_t(n) >= d->answered.size())
        return -1;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               d->answered[size_t(n)].time_since_epoch())
        .count();
}

void DelayedLink::setReceiveBuffer(int bytes)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->receiveBuffer = bytes;
}

qint64 DelayedLink::readingLostMs(End end) const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->readRate > 0 ? qint64(d->reader(end).readingLost * 1000 / d->readRate) : 0;
}

void DelayedLink::holdLonger(int ms)
{
    d->heldLonger = std::chrono::milliseconds(ms);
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

QByteArray DelayedLink::received(End end) const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->reader(end).received;
}

qint64 DelayedLink::receivedSize(End end) const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->reader(end).received.size();
}

qint64 DelayedLink::unreadNow(End end) const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->reader(end).unread;
}

qint64 DelayedLink::readAtNs(qint64 bytes, End end) const
{
    std::lock_guard<std::mutex> g(d->lock);
    const auto &reads = d->reader(end).reads;
    const auto at = std::lower_bound(
        reads.begin(), reads.end(), bytes,
        [](const std::pair<qint64, Clock::time_point> &read, qint64 b) { return read.first < b; });
    if (at == reads.end())
        return -1;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at->second.time_since_epoch())
        .count();
}

QString DelayedLink::passage() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->passage;
}

qint64 DelayedLink::readByNs(qint64 ns, End end) const
{
    std::lock_guard<std::mutex> g(d->lock);
    const auto &reads = d->reader(end).reads;
    const Clock::time_point at{
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns))};
    const auto past = std::upper_bound(
        reads.begin(), reads.end(), at,
        [](const Clock::time_point &t, const std::pair<qint64, Clock::time_point> &read) {
            return t < read.second;
        });
    return past == reads.begin() ? 0 : std::prev(past)->first;
}

QString DelayedLink::howItHeld() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return QStringLiteral("the rig held frames up to %1 ms beyond what was asked toward the "
                          "server and %2 ms back, %3 and %4 of them more than %5 ms; segments "
                          "sent again: %6 on the window's connection, %7 on the relay's")
        .arg(d->mostBeyondUs[0] / 1000.0, 0, 'f', 1)
        .arg(d->mostBeyondUs[1] / 1000.0, 0, 'f', 1)
        .arg(d->heldLate[0])
        .arg(d->heldLate[1])
        .arg(HeldLateUs / 1000)
        .arg(d->readers[0].resent)
        .arg(d->readers[1].resent);
}

double DelayedLink::heldRoundTripMs() const
{
    std::lock_guard<std::mutex> g(d->lock);
    double total = 0;
    for (const std::vector<qint64> &times : d->held) {
        if (times.empty())
            return -1;
        std::vector<qint64> sorted = times;
        auto middle = sorted.begin() + sorted.size() / 2;
        std::nth_element(sorted.begin(), middle, sorted.end());
        total += *middle / 1000.0;
    }
    return total;
}

double DelayedLink::measuredRoundTripMs() const
{
    // The window's connection is the suite's one socket whose far end is
    // the server; its descriptors are found by that end.
    sockaddr_in server{};
    server.sin_family = AF_INET;
    ::inet_pton(AF_INET, ServerAddress, &server.sin_addr);
    server.sin_port = htons(serverPort());
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    double least = -1;
    while (const dirent *entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        struct stat st
        {
        };
        if (fd == ::dirfd(fds) || entry->d_name[0] == '.' || ::fstat(fd, &st) != 0 ||
            !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0 ||
            peer.sin_family != AF_INET || peer.sin_port != server.sin_port ||
            peer.sin_addr.s_addr != server.sin_addr.s_addr)
            continue;
        tcp_info info{};
        size = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_rtt > 0)
            least = info.tcpi_min_rtt / 1000.0;
    }
    ::closedir(fds);
    return least;
}
