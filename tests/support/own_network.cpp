#include "own_network.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Handed to the suite's children: "held" with the network the suite made
// and the name of a socket it holds there, or why not. A child the suite
// starts through its own program shares the namespaces and must not make
// new ones: it would lose the suite's loopback. What a process inherits is
// believed only where it holds: it is in the network named, and the
// suite's socket is reachable from it, which it is in that network alone
// (an abstract socket's name belongs to its network). Any other word (a
// shell that kept the variable from an earlier run, a caller that set it)
// leaves the suite to make its own network as ever, never to run its rigs
// in the one it was started in.
const char *const kState = "ORBALYX_OWN_NETWORK";
const char *const kHeld = "held ";
const char *const kPrefix = "needs network rights: ";

// The network namespace this process is in, as "device:inode"; empty where
// it cannot be read.
std::string networkId()
{
    struct stat ns{};
    if (::stat("/proc/self/ns/net", &ns) != 0)
        return std::string();
    return std::to_string(ns.st_dev) + ':' + std::to_string(ns.st_ino);
}

// The address of an abstract socket of that name.
socklen_t abstractAddress(const std::string &name, sockaddr_un *address)
{
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    const size_t size = std::min(name.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.data(), size);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

// Binds the socket that marks the suite's network, held open for the
// suite's life; its name, empty where it could not be bound.
std::string markNetwork()
{
    unsigned long long nonce = 0;
    if (::getrandom(&nonce, sizeof nonce, 0) != ssize_t(sizeof nonce))
        return std::string();
    const std::string name = "orbalyx-own-network-" + std::to_string(::getpid()) + '-' +
                             std::to_string(nonce);
    const int marker = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t size = abstractAddress(name, &address);
    if (marker < 0 || ::bind(marker, reinterpret_cast<sockaddr *>(&address), size) != 0) {
        if (marker >= 0)
            ::close(marker);
        return std::string();
    }
    return name;
}

// Whether the state this process inherited, or set, says it is in the
// network its suite made: "held <network> <socket>", the network this
// process's and the suite's socket reachable from here.
bool inItsSuitesNetwork(const char *state)
{
    if (!state || std::strncmp(state, kHeld, std::strlen(kHeld)) != 0)
        return false;
    char network[64] = {};
    char name[100] = {};
    if (std::sscanf(state + std::strlen(kHeld), "%63s %99s", network, name) != 2 ||
        networkId() != network)
        return false;
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_un address;
    const socklen_t size = abstractAddress(name, &address);
    const bool reached = ::connect(probe, reinterpret_cast<sockaddr *>(&address), size) == 0;
    ::close(probe);
    return reached;
}

bool writeText(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(text);
    const bool whole = ::write(fd, text, size) == ssize_t(size);
    ::close(fd);
    return whole;
}

std::string failed(const char *what)
{
    return std::string(kPrefix) + what + " (" + std::strerror(errno) + ")";
}

bool loopbackUp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = ::ioctl(s, SIOCGIFFLAGS, &lo) == 0 &&
                    (lo.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    ::close(s);
    return up;
}

std::string enter(std::string &marker)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct before[2]{};
    if (::syscall(SYS_capget, &header, before) != 0)
        return failed("its capabilities unread");
    // The maps are written from outside the new namespace: only there does
    // root hold the right to map every user. Any other user maps itself.
    int go[2];
    if (::pipe2(go, O_CLOEXEC) != 0)
        return failed("no pipe");
    const pid_t suite = ::getpid();
    const pid_t mapper = ::fork();
    if (mapper < 0)
        return failed("no process to map its users");
    if (mapper == 0) {
        ::close(go[1]);
        char entered = 0;
        if (::read(go[0], &entered, 1) != 1 || !entered)
            ::_exit(1);
        char path[64];
        char map[64];
        // Root in a user namespace of its own (a suite started under
        // unshare -r) holds only the ids mapped there: then itself alone.
        auto mapTo = [&](const char *file, unsigned id) {
            std::snprintf(path, sizeof path, "/proc/%d/%s", int(suite), file);
            std::snprintf(map, sizeof map, "%u %u 1", id, id);
            return (uid == 0 && writeText(path, "0 0 4294967295")) || writeText(path, map);
        };
        std::snprintf(path, sizeof path, "/proc/%d/setgroups", int(suite));
        const bool mapped = (uid == 0 || writeText(path, "deny")) && mapTo("uid_map", uid) &&
                            mapTo("gid_map", gid);
        ::_exit(mapped ? 0 : 2);
    }
    ::close(go[0]);
    const bool entered = ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    const int unshareError = errno;
    const char told = entered ? 1 : 0;
    (void)!::write(go[1], &told, 1);
    ::close(go[1]);
    int status = 0;
    while (::waitpid(mapper, &status, 0) < 0 && errno == EINTR) {
    }
    if (!entered) {
        errno = unshareError;
        return failed("the system refuses it a user namespace with a network of its own");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errno = EPERM;
        return failed("its users not mapped");
    }
    if (!loopbackUp())
        return failed("its loopback not up");
    marker = markNetwork();
    if (marker.empty())
        return failed("no socket to mark its network");
    // What it had, and the network rights over its own network. The right
    // to override file modes in particular stays as it was: a read-only
    // file still refuses a user who is not root.
    __user_cap_data_struct keep[2]{};
    for (int i = 0; i < 2; ++i) {
        keep[i].effective = keep[i].permitted = before[i].effective;
        keep[i].inheritable = before[i].inheritable;
    }
    for (int cap : {CAP_NET_ADMIN, CAP_NET_RAW, CAP_SYS_ADMIN}) {
        keep[cap / 32].effective |= 1u << (cap % 32);
        keep[cap / 32].permitted |= 1u << (cap % 32);
    }
    if (::syscall(SYS_capset, &header, keep) != 0)
        return failed("its capabilities not narrowed");
    return std::string();
}

} // namespace

void own_network_enter()
{
    if (inItsSuitesNetwork(std::getenv(kState)))
        return;
    std::string marker;
    const std::string why = enter(marker);
    const std::string held = kHeld + networkId() + ' ' + marker;
    ::setenv(kState, why.empty() ? held.c_str() : why.c_str(), 1);
}

const char *own_network_missing()
{
    const char *state = std::getenv(kState);
    if (!state)
        return "needs network rights: the suite does not declare a network of its own";
    if (std::strncmp(state, kHeld, std::strlen(kHeld)) != 0)
        return state;
    if (inItsSuitesNetwork(state))
        return nullptr;
    return "needs network rights: the network it was told it holds is not its own";
}
